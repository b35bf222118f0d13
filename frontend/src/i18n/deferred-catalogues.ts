// The sections of screens and dialogs the start-up frame does not draw, loaded
// as one chunk after the first paint (see loadDeferredTexts in index.ts).
import { assemble, type Catalogue, type Language } from './catalogues';

export const deferredCatalogues: Record<Language, Catalogue> = {
  ja: assemble(import.meta.glob<Catalogue>('./locales/ja/deferred/*.ts', { eager: true, import: 'default' })),
  en: assemble(import.meta.glob<Catalogue>('./locales/en/deferred/*.ts', { eager: true, import: 'default' })),
};
