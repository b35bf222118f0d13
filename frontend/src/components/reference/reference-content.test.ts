import { describe, expect, it } from 'vitest';
import { deferredCatalogues } from '../../i18n/deferred-catalogues';
import type { GlossaryCategory } from '../glossary/glossary-search';
import type { ContentSection } from '../learning/content-blocks';

// Members whose values are the same in both languages: ids, kinds and other
// names the screens act on. Every other text only has to be there.
const sharedValues = new Set(['id', 'type', 'tone', 'kind', 'dir', 'deviceIcon', 'icons', 'step', 'related', 'url']);
// A glossary term's reading and aliases are written for each language's readers.
const perLanguage = new Set(['reading', 'aliases']);

function shape(value: unknown, member = ''): unknown {
  if (sharedValues.has(member)) return value;
  if (Array.isArray(value)) return value.map((item) => shape(item));
  if (typeof value === 'object' && value !== null) {
    return Object.fromEntries(
      Object.entries(value)
        .filter(([key]) => !perLanguage.has(key))
        .map(([key, inner]) => [key, shape(inner, key)]),
    );
  }
  return typeof value;
}

const sections = ['manual', 'glossary', 'keyGuide'] as const;
const manualKinds = ['p', 'h', 'list', 'steps', 'kv', 'note'];

function english<T>(path: 'manual' | 'glossary' | 'keyGuide', member: string): T {
  return (deferredCatalogues.en[path] as unknown as Record<string, T>)[member]!;
}

describe('the reference pages\u2019 texts', () => {
  it.each(sections)('have the same ids, order, kinds and lists in both languages: %s', (section) => {
    expect(shape(deferredCatalogues.ja[section])).toEqual(shape(deferredCatalogues.en[section]));
  });

  it('give the manual its 17 sections in the blocks the manual draws', () => {
    const manual = english<ContentSection[]>('manual', 'sections');
    expect(manual).toHaveLength(17);
    const kinds = new Set(manual.flatMap((section) => section.blocks.map((block) => block.type)));
    expect([...kinds].filter((kind) => !manualKinds.includes(kind))).toEqual([]);
  });

  it('give the glossary 41 terms in 6 categories, every related id naming one of them', () => {
    const categories = english<GlossaryCategory[]>('glossary', 'categories');
    const terms = categories.flatMap((category) => category.terms);
    expect(categories).toHaveLength(6);
    expect(terms).toHaveLength(41);
    const ids = new Set(terms.map((term) => term.id));
    expect(ids.size).toBe(41);
    const dangling = terms.flatMap((term) => term.related.filter((id) => !ids.has(id)).map((id) => `${term.id} -> ${id}`));
    expect(dangling).toEqual([]);
  });

  it('give the key guide nine sections and a purchase block with a secure address', () => {
    expect(english<ContentSection[]>('keyGuide', 'sections')).toHaveLength(9);
    expect(english<{ url: string }>('keyGuide', 'shop').url).toMatch(/^https:\/\//);
  });
});
