// Fitting a text to a width and breaking the certificate's body into lines,
// given a way to measure text in the current font.
export type MeasureText = (text: string) => number;

// Characters that may not begin a line in Japanese: small kana, the long-vowel
// mark and closing punctuation stay at the end of the line before them.
export const lineStartForbidden = new Set(
  'ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー、。，．・：；？！」』）】〉》',
);

// The first size from upper down in steps of 4, while above lower, at which
// the text fits; the lower size when none does.
export function fitFontSize(upper: number, lower: number, fits: (size: number) => boolean): number {
  for (let size = upper; size > lower; size -= 4) if (fits(size)) return size;
  return lower;
}

// A run of ASCII letters, digits and word punctuation, a run of whitespace,
// or any other single character (a code point).
const tokenPattern = /[A-Za-z0-9'’.,:;!?()-]+|\s+|[\s\S]/gu;

// English breaks between words; Japanese between any two characters, except
// before the characters that may not begin a line.
export function breakLines(text: string, maxWidth: number, measure: MeasureText): string[] {
  const lines: string[] = [];
  let current = '';
  for (const token of text.match(tokenPattern) ?? []) {
    const overflows = measure(current + token) > maxWidth;
    if (overflows && current.trim() !== '' && !lineStartForbidden.has(token)) {
      lines.push(current.trim());
      current = token.trimStart();
    } else {
      current += token;
    }
  }
  if (current.trim() !== '') lines.push(current.trim());
  return lines;
}
