import { describe, expect, it } from 'vitest';
import { deferredCatalogues } from '../../../i18n/deferred-catalogues';
import type { Catalogue } from '../../../i18n/catalogues';
import { genuineDomain, lookAlikeDomain } from './demo-settings';

const demoKeys = ['pinRetryDemo', 'phishingDemo', 'totpDemo', 'fidoDomainDemo', 'registerAuthDemo'];
const demos = (language: 'ja' | 'en') => deferredCatalogues[language].learning as Catalogue;

// Every member's path and kind (text or group) in order.
function shape(catalogue: Catalogue, prefix = ''): string[] {
  return Object.entries(catalogue).flatMap(([key, value]) =>
    typeof value === 'string' ? [`${prefix}${key}: text`] : [`${prefix}${key}: group`, ...shape(value, `${prefix}${key}.`)],
  );
}

const text = (language: 'ja' | 'en', path: string) =>
  path.split('.').reduce<Catalogue | string>((node, key) => (node as Catalogue)[key] as Catalogue | string, demos(language));

describe('the simulators texts', () => {
  it.each(demoKeys)('%s has the same members, order and kinds in both languages', (demo) => {
    expect(shape(demos('ja')[demo] as Catalogue)).toEqual(shape(demos('en')[demo] as Catalogue));
  });

  it.each([
    ['phishingDemo.dummyPasswordSample', 'gravel+moss#47'],
    ['totpDemo.dummyPasswordSample', 'tulip+gear#86'],
    ['totpDemo.copyOtpBtn', 'OTPを入力欄にいれる'],
  ])('%s reads %j in both languages', (path, expected) => {
    expect([text('ja', path), text('en', path)]).toEqual([expected, expected]);
  });

  it('name the demo domains the simulators show', () => {
    for (const language of ['ja', 'en'] as const) {
      for (const service of ['serviceA', 'serviceB']) expect(text(language, `registerAuthDemo.${service}.domain`)).toMatch(new RegExp(`\\.${genuineDomain.replace('.', '\\.')}$`));
      for (const path of ['phishingDemo.urlHintDesc', 'totpDemo.phishingNoticeBanner', 'fidoDomainDemo.phishingNoticeBanner']) {
        expect(text(language, path)).toContain(lookAlikeDomain);
        expect(text(language, path)).toContain(genuineDomain);
      }
    }
  });
});
