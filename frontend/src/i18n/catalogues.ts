// The two catalogues, each assembled from one file per section under
// locales/<language>/<section>.ts: the file's name is the section's name, so a
// screen adds its texts by adding its two files and nothing else changes.
// These are the sections the start-up frame draws; the sections of screens and
// dialogs it does not show live under locales/<language>/deferred/ and come in
// a chunk of their own (deferred-catalogues.ts), so the first script stays small.
// A section whose few texts the frame draws (a card's title) and whose many a
// dialog draws has a file in both places; each text is in one of them.
export type Language = 'ja' | 'en';

export const languages: readonly Language[] = ['ja', 'en'];

export interface Catalogue {
  [key: string]: string | Catalogue;
}

type SectionModules = Record<string, Catalogue>;

export function assemble(modules: SectionModules): Catalogue {
  const catalogue: Catalogue = {};
  for (const [path, section] of Object.entries(modules)) {
    const name = path.slice(path.lastIndexOf('/') + 1).replace(/\.ts$/, '');
    catalogue[name] = section;
  }
  return catalogue;
}

export const catalogues: Record<Language, Catalogue> = {
  ja: assemble(import.meta.glob<Catalogue>('./locales/ja/*.ts', { eager: true, import: 'default' })),
  en: assemble(import.meta.glob<Catalogue>('./locales/en/*.ts', { eager: true, import: 'default' })),
};
