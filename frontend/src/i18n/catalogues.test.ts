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

// A section may have a part drawn at start and a deferred part; they share its name.
function whole(start: Catalogue, deferred: Catalogue): Catalogue {
  const sections: Catalogue = { ...start };
  for (const [name, section] of Object.entries(deferred)) {
    const drawnAtStart = sections[name];
    sections[name] = typeof drawnAtStart === 'object' && typeof section === 'object' ? { ...drawnAtStart, ...section } : section;
  }
  return sections;
}

const japanese = textsByPath(whole(catalogues.ja, deferredCatalogues.ja));
const english = textsByPath(whole(catalogues.en, deferredCatalogues.en));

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

  it('give no text both at start and deferred', () => {
    for (const language of ['ja', 'en'] as const) {
      const atStart = textsByPath(catalogues[language]);
      const twice = [...textsByPath(deferredCatalogues[language]).keys()].filter((path) => atStart.has(path));
      expect(twice).toEqual([]);
    }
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
