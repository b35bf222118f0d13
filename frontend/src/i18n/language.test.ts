import { afterEach, describe, expect, it } from 'vitest';
import { createAppI18n, currentLanguage, detectLocale, setLocale, translate } from '.';
import { storedKeys } from '../test-support/stored-literals';

describe('detectLocale', () => {
  const cases: [string | null, string, 'ja' | 'en'][] = [
    [null, 'ja-JP', 'ja'],
    [null, 'JA', 'ja'],
    [null, 'en-GB', 'en'],
    [null, 'fr-FR', 'en'],
    [null, '', 'en'],
    ['en', 'ja-JP', 'en'],
    ['ja', 'en-US', 'ja'],
    ['de', 'ja-JP', 'ja'],
    ['EN', 'fr', 'en'],
    ['ja-JP', 'en-US', 'en'],
    ['', 'ja', 'ja'],
  ];
  it.each(cases)('stored %j with web view language %j gives %s', (stored, tag, expected) => {
    expect(detectLocale(stored, tag)).toBe(expected);
  });

  it('reads the stored choice when none is passed', () => {
    window.localStorage.setItem(storedKeys.locale, 'ja');
    expect(detectLocale(undefined, 'en-US')).toBe('ja');
    window.localStorage.removeItem(storedKeys.locale);
  });
});

describe('setLocale', () => {
  afterEach(() => window.localStorage.clear());

  it('switches every text at once and is stored for the next start', () => {
    createAppI18n('en');
    expect(translate('common.close')).toBe('Close');
    setLocale('ja');
    expect(currentLanguage()).toBe('ja');
    expect(translate('common.close')).toBe('閉じる');
    expect(window.localStorage.getItem(storedKeys.locale)).toBe('ja');
    expect(detectLocale(undefined, 'en-US')).toBe('ja');
  });

  it('falls back to English for a text missing in Japanese', () => {
    createAppI18n('ja', { ja: { common: {} }, en: { common: { close: 'Close' } } });
    expect(translate('common.close')).toBe('Close');
  });
});

describe('a section split between start and deferred', () => {
  it('keeps the texts of both parts once the deferred texts are in', () => {
    createAppI18n('en');
    expect(translate('backup.modalTitle')).toBe('Backup & Restore Key Inventory');
    expect(translate('backup.tabExport')).not.toBe('backup.tabExport');
    expect(translate('healthCheck.cardButton')).toBe('Run check');
    expect(translate('healthCheck.start')).not.toBe('healthCheck.start');
  });
});
