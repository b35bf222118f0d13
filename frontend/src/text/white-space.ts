// Trimming as the program's texts define it: every Unicode White_Space
// character, the ideographic space and the next-line control among them, which
// String.prototype.trim keeps or treats differently.
const edgeWhiteSpace = /^\p{White_Space}+|\p{White_Space}+$/gu;

export function trimWhiteSpace(text: string): string {
  return text.replace(edgeWhiteSpace, '');
}
