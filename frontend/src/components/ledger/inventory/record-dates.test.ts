import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { formatRecordDate, formatRecordDay, parseRecordTime } from './record-dates';

describe('record times', () => {
  it.each([
    ['2026-03-01T09:00:00+00:00', Date.UTC(2026, 2, 1, 9)],
    ['2026-03-01T09:00:00.5+00:00', Date.UTC(2026, 2, 1, 9, 0, 0, 500)],
    ['2026-03-01T09:00:00.123456789+00:00', Date.UTC(2026, 2, 1, 9, 0, 0, 123)],
    ['2026-03-01T18:00:00.120+09:00', Date.UTC(2026, 2, 1, 9, 0, 0, 120)],
    ['not a time', Number.NaN],
    ['', Number.NaN],
  ])('%s reads as %d', (text, instant) => {
    expect(parseRecordTime(text)).toBe(instant);
  });

  // Shown in the local time zone, here Tokyo's.
  const zoneBefore = process.env.TZ;
  beforeEach(() => {
    process.env.TZ = 'Asia/Tokyo';
  });
  afterEach(() => {
    if (zoneBefore === undefined) delete process.env.TZ;
    else process.env.TZ = zoneBefore;
  });

  it.each([
    ['ja', '2026/03/01 18:05', '2026/03/01'],
    ['en', '03/01/2026, 06:05 PM', '03/01/2026'],
  ] as const)('shows a time in the %s form: %s, and its day: %s', (language, dateAndTime, day) => {
    const text = '2026-03-01T09:05:59.999999999+00:00';
    expect([formatRecordDate(text, language), formatRecordDay(text, language)]).toEqual([dateAndTime, day]);
  });

  it.each(['ja', 'en'] as const)('shows "-" for no time and the platform words for an unreadable one in %s', (language) => {
    expect([formatRecordDate('', language), formatRecordDay('', language)]).toEqual(['-', '-']);
    expect(formatRecordDate('yesterday', language)).toBe('Invalid Date');
  });
});
