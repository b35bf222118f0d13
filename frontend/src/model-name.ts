// A key model's name from its metadata entry, in the UI language where the
// entry names the model in it.
import type { MdsLookupResult } from './api/mds-types';
import { trimWhiteSpace } from './text/white-space';

function languageOf(tag: string): string {
  return tag.toLowerCase().split('-')[0] ?? '';
}

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

function nameInLanguage(friendlyNames: unknown, language: string): string {
  if (typeof friendlyNames !== 'object' || friendlyNames === null) return '';
  const entry = Object.entries(friendlyNames).find(([tag]) => languageOf(tag) === language);
  return entry && isText(entry[1]) ? entry[1] : '';
}

// Null without metadata or when the chosen text is blank. The first name whose
// tag has the language wins, in the entry's order; the description stands in
// for a missing or empty one.
export function localizedModelName(metadata: MdsLookupResult | null | undefined, locale: string): string | null {
  if (!metadata) return null;
  const named = nameInLanguage(metadata.friendlyNames, languageOf(locale));
  const chosen = named !== '' ? named : isText(metadata.description) ? metadata.description : '';
  const trimmed = trimWhiteSpace(chosen);
  return trimmed === '' ? null : trimmed;
}
