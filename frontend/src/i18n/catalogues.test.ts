import { describe, expect, it } from 'vitest';
import { catalogues, type Catalogue } from './catalogues';
import { deferredCatalogues } from './deferred-catalogues';

function textsByPath(catalogue: Catalogue, prefix = ''): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [key, value] of Object.entries(catalogue)) {
    const path = prefix === '' ? key : `${prefix}.${key}`;
    if (typeof value === 'string') texts.set(path, value);
    else for (const [inner, text] of textsByPath(value, path)) texts.set(inner, text);
  }
  return texts;
}

const japanese = textsByPath({ ...catalogues.ja, ...deferredCatalogues.ja });
const english = textsByPath({ ...catalogues.en, ...deferredCatalogues.en });

describe('message catalogues', () => {
  it('hold texts in sections', () => {
    expect(Object.keys(catalogues.en)).toEqual(expect.arrayContaining(['common', 'fidoErrors', 'reregister']));
    expect(english.get('common.error')).toBe('An error occurred');
    expect(japanese.get('fidoErrors.generic')).toBe('セキュリティキーの処理中にエラーが発生しました。');
  });

  // A glossary term's reading and aliases are written for each language's
  // readers, so one language may have them where the other has none.
  const perLanguage = /^glossary\.categories\.\d+\.terms\.\d+\.(reading|aliases)(\.|$)/;
  const sharedPaths = (texts: Map<string, string>) => [...texts.keys()].filter((path) => !perLanguage.test(path)).sort();

  it('have the same sections and text paths in both languages', () => {
    expect(Object.keys(catalogues.ja).sort()).toEqual(Object.keys(catalogues.en).sort());
    expect(Object.keys(deferredCatalogues.ja).sort()).toEqual(Object.keys(deferredCatalogues.en).sort());
    expect(sharedPaths(japanese)).toEqual(sharedPaths(english));
  });

  it('name each section once, either at start or deferred', () => {
    const both = Object.keys(deferredCatalogues.en).filter((name) => name in catalogues.en);
    expect(both).toEqual([]);
  });

  // The certificate's lead-in line and honorific exist in one language only.
  const emptyByDesign = /^learning\.certificate\.text\.(presentedTo|nameSuffix)$/;

  it('have no empty texts', () => {
    const empty = [...japanese, ...english]
      .filter(([path, text]) => text.trim() === '' && !emptyByDesign.test(path))
      .map(([path]) => path);
    expect(empty).toEqual([]);
  });

  // The message compiler fills {name} and leaves every other brace as
  // written; a brace that is not such a placeholder is a typo on screen.
  it('use braces only for named placeholders', () => {
    const strayBraces = (texts: Map<string, string>) =>
      [...texts]
        .filter(([, text]) => /[{}]/.test(text.replace(/\{[A-Za-z_][A-Za-z0-9_]*\}/g, '')))
        .map(([path]) => path);
    expect(strayBraces(japanese)).toEqual([]);
    expect(strayBraces(english)).toEqual([]);
  });

  it('use the same placeholders in both languages', () => {
    const placeholders = (text: string) => [...new Set(text.match(/\{[A-Za-z_][A-Za-z0-9_]*\}/g) ?? [])].sort();
    const differing = [...english]
      .filter(([path, text]) => JSON.stringify(placeholders(text)) !== JSON.stringify(placeholders(japanese.get(path) ?? '')))
      .map(([path]) => path);
    expect(differing).toEqual([]);
  });
});
