// The JWT tool's rules that need no screen: its sample token, file labels and
// the payload search.
import { prettyJson } from './ctap-console-form';

export const sampleJwt =
  'eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJ6ZXZyaW4tZGV2ZWwiLCJuYW1lIjoiT3N0cmVsIiwiaWF0IjoxNzY2MDE2MDAwfQ.f_CZzO2ngOdmcvvXsEPV2ngcr3ocSCQuNY3nkZyedMQ';

export interface JwtCertificateInfo {
  subject: string;
  issuer: string;
  notBefore: string;
  notAfter: string;
  serialNumber: string;
  signatureAlgorithm: string;
  san: string[];
  isCa: boolean;
  rawDerHex: string;
}

export interface JwtParseResult {
  header: unknown;
  payload: unknown;
  signatureHex: string;
  signatureB64: string;
  certificates: JwtCertificateInfo[];
  rawHeaderB64: string;
  rawPayloadB64: string;
}

// The back end reads no larger file either (a FIFO or a device would fill memory).
export const fileTextLimit = 32 * 1024 * 1024;

export function fileSizeLabel(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

// The last segment of a path that either system's separator divides.
export function fileNameOf(path: string): string {
  return path.split(/[/\\]/).pop() ?? path;
}

// The payload as shown: a text payload as it is, anything else as JSON.
export function payloadText(payload: unknown): string {
  return typeof payload === 'string' ? payload : prettyJson(payload);
}

export const maxMatches = 2000;

export interface Match {
  start: number;
  end: number;
}

// The text lower-cased a character at a time, with the character each unit
// of the result came from: lower-casing can change a character's length ("İ"
// becomes two UTF-16 units), so positions in the lower-cased text are not
// positions in the text.
interface FoldedText {
  text: string;
  starts: number[];
  ends: number[];
}

function folded(text: string): FoldedText {
  const result: FoldedText = { text: '', starts: [], ends: [] };
  let at = 0;
  for (const character of text) {
    const lower = character.toLowerCase();
    result.text += lower;
    for (let unit = 0; unit < lower.length; unit += 1) {
      result.starts.push(at);
      result.ends.push(at + character.length);
    }
    at += character.length;
  }
  return result;
}

// Case-insensitive, not overlapping, at most maxMatches; positions are the
// text's own, and a match that covers part of a character's lower case covers
// the whole character.
export function findMatches(text: string, query: string): Match[] {
  const needle = folded(query).text;
  if (needle.trim() === '') return [];
  const haystack = folded(text);
  const matches: Match[] = [];
  for (let at = haystack.text.indexOf(needle); at !== -1 && matches.length < maxMatches; ) {
    const match = { start: haystack.starts[at]!, end: haystack.ends[at + needle.length - 1]! };
    if (match.start >= (matches.at(-1)?.end ?? 0)) matches.push(match);
    at = haystack.text.indexOf(needle, at + needle.length);
  }
  return matches;
}

export interface Segment {
  text: string;
  match: number | null; // the match's index, for highlighting
}

// The text cut at the matches, so that each is shown as text in its own span.
export function segmentsOf(text: string, matches: readonly Match[]): Segment[] {
  const segments: Segment[] = [];
  let at = 0;
  matches.forEach((match, index) => {
    if (match.start > at) segments.push({ text: text.slice(at, match.start), match: null });
    segments.push({ text: text.slice(match.start, match.end), match: index });
    at = match.end;
  });
  if (at < text.length) segments.push({ text: text.slice(at), match: null });
  return segments;
}

// Next and previous wrap around.
export function stepMatch(current: number, total: number, step: 1 | -1): number {
  return total === 0 ? 0 : (current + step + total) % total;
}
