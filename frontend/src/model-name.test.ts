import { describe, expect, it } from 'vitest';
import { localizedModelName } from './model-name';

describe('localizedModelName', () => {
  const entry = (friendlyNames: Record<string, unknown>, description: unknown = ' Soft Key Model ') => ({ description, friendlyNames });
  const cases: { name: string; metadata: Record<string, unknown> | null; locale: string; expected: string | null }[] = [
    { name: 'no metadata', metadata: null, locale: 'en', expected: null },
    { name: 'the name of the language, trimmed', metadata: entry({ 'en-US': '  Desk Key  ' }), locale: 'en', expected: 'Desk Key' },
    { name: 'the description without a name in the language', metadata: entry({ 'en-US': 'Desk Key' }), locale: 'ja', expected: 'Soft Key Model' },
    { name: 'tags and locales compared by language, in any case', metadata: entry({ 'JA-jp': 'デスクキー' }), locale: 'ja-JP', expected: 'デスクキー' },
    { name: 'the first tag of the language wins', metadata: entry({ 'en-GB': 'First', 'en-US': 'Second' }), locale: 'en', expected: 'First' },
    { name: 'an empty name gives the description', metadata: entry({ en: '' }), locale: 'en', expected: 'Soft Key Model' },
    { name: 'a blank name is nothing', metadata: entry({ en: ' \u3000 ' }), locale: 'en', expected: null },
    { name: 'a blank description is nothing', metadata: entry({}, '  '), locale: 'en', expected: null },
    { name: 'names that are not texts are skipped', metadata: entry({ en: 5 }), locale: 'en', expected: 'Soft Key Model' },
  ];
  it.each(cases)('$name', ({ metadata, locale, expected }) => {
    expect(localizedModelName(metadata, locale)).toBe(expected);
  });
});
