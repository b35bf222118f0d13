import { describe, expect, it } from 'vitest';
import { deferredCatalogues } from '../../i18n/deferred-catalogues';
import { containsTerm, filterCategories, relatedLabel, type GlossaryCategory, type GlossaryTerm } from './glossary-search';

const catalogueTerms = (language: 'ja' | 'en') =>
  (deferredCatalogues[language].glossary as unknown as { categories: GlossaryCategory[] }).categories;

function ids(categories: GlossaryCategory[]): string[] {
  return categories.flatMap((category) => category.terms.map((term) => term.id));
}

function term(overrides: Partial<GlossaryTerm>): GlossaryTerm {
  return { id: 'sample', term: 'Sample', summary: 'Ends with alpha', body: ['beta begins here'], related: [], ...overrides };
}

const fixture: GlossaryCategory[] = [
  { id: 'one', title: 'One', terms: [term({ id: 'a', reading: 'Reading Text', aliases: ['Other Name'] }), term({ id: 'b', term: 'Bee', summary: 'Plain', body: [] })] },
  { id: 'two', title: 'Two', terms: [term({ id: 'c', term: 'Sea', summary: 'Salt', body: ['Water'], note: 'Tidal note' })] },
];

describe('glossary search', () => {
  it.each(['', '   ', '\u3000'])('lists every term and category for the blank query %j', (query) => {
    for (const language of ['ja', 'en'] as const) {
      const all = catalogueTerms(language);
      expect(filterCategories(all, query)).toEqual(all);
      expect(ids(filterCategories(all, query))).toHaveLength(41);
    }
  });

  it.each([
    ['ＣＴＡＰ', 'ctap'],
    ['ｐｉｎ', 'PIN'],
    ['ＡＡＧＵＩＤ', 'aaguid'],
    ['２ＦＡ', '2fa'],
  ])('finds for the full-width query %s what %s finds', (wide, narrow) => {
    for (const language of ['ja', 'en'] as const) {
      const found = ids(filterCategories(catalogueTerms(language), wide));
      expect(found.length).toBeGreaterThan(0);
      expect(found).toEqual(ids(filterCategories(catalogueTerms(language), narrow)));
    }
  });

  it.each([
    ['other name', ['a']],
    ['reading', ['a']],
    ['tidal', ['c']],
    ['water', ['c']],
    ['bee', ['b']],
    ['alphabeta', []],
    ['alpha\nbeta', []],
    ['zzz', []],
  ])('matches %j field by field: %j', (query, expected) => {
    expect(ids(filterCategories(fixture, query))).toEqual(expected);
  });

  it('drops categories left without terms and keeps the order of the rest', () => {
    expect(filterCategories(fixture, 'sea').map((category) => category.id)).toEqual(['two']);
    expect(ids(filterCategories(fixture, 'e'))).toEqual(['a', 'b', 'c']);
  });

  it('finds a term by an alias alone in each language', () => {
    expect(ids(filterCategories(catalogueTerms('en'), 'asymmetric'))).toEqual(['public-key']);
    expect(ids(filterCategories(catalogueTerms('ja'), '非対称暗号'))).toEqual(['public-key']);
  });

  it('labels a related id with its term heading from every category, or the id itself', () => {
    expect(relatedLabel(fixture, 'c')).toBe('Sea');
    expect(relatedLabel(filterCategories(fixture, 'bee'), 'c')).toBe('c');
    expect(relatedLabel(fixture, 'missing')).toBe('missing');
    expect(containsTerm(filterCategories(fixture, 'bee'), 'b')).toBe(true);
    expect(containsTerm(filterCategories(fixture, 'bee'), 'c')).toBe(false);
  });
});
