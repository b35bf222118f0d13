// A record's times: RFC 3339 texts as the back end writes them, read as
// instants and shown in the UI language's form in the local time zone.
import type { Language } from '../../../i18n';

// The back end writes up to nine fraction digits; a date reader need not
// take more than three, so the rest goes before reading.
const longFraction = /^([^.]*T\d{2}:\d{2}:\d{2}\.\d{3})\d+/;

// Milliseconds since the epoch, NaN when the text is no time.
export function parseRecordTime(text: string): number {
  return Date.parse(text.replace(longFraction, '$1'));
}

function localeOf(language: Language): string {
  return language === 'ja' ? 'ja-JP' : 'en-US';
}

const dateParts: Intl.DateTimeFormatOptions = { year: 'numeric', month: '2-digit', day: '2-digit' };
const dateAndTimeParts: Intl.DateTimeFormatOptions = { ...dateParts, hour: '2-digit', minute: '2-digit' };

// An empty time shows "-"; a text that is no time shows the platform's own
// words for an invalid date.
function format(text: string, language: Language, parts: Intl.DateTimeFormatOptions): string {
  if (text === '') return '-';
  return new Date(parseRecordTime(text)).toLocaleString(localeOf(language), parts);
}

export function formatRecordDate(text: string, language: Language): string {
  return format(text, language, dateAndTimeParts);
}

// The day alone, where the time of day says nothing.
export function formatRecordDay(text: string, language: Language): string {
  return format(text, language, dateParts);
}
