import { createI18n } from 'vue-i18n';
import { placeholderOnlyCompiler } from './message-compiler';
import { catalogues, languages, type Catalogue, type Language } from './catalogues';
import { readStorageText, storageKeys, writeStorage } from '../storage';

export { catalogues, languages, type Catalogue, type Language } from './catalogues';

export const fallbackLanguage: Language = 'en';

function isLanguage(value: unknown): value is Language {
  return value === 'ja' || value === 'en';
}

// The stored choice wins; without one a Japanese web view starts in Japanese
// and every other one in English.
export function detectLocale(
  storedChoice: string | null = readStorageText(storageKeys.locale),
  languageTag: string = typeof navigator === 'undefined' ? '' : navigator.language,
): Language {
  if (isLanguage(storedChoice)) return storedChoice;
  return languageTag.toLowerCase().startsWith('ja') ? 'ja' : 'en';
}

function buildI18n(language: Language, messages: Record<Language, Catalogue>) {
  return createI18n({
    legacy: false,
    locale: language,
    fallbackLocale: fallbackLanguage,
    messages,
    messageCompiler: placeholderOnlyCompiler,
    // Falling back to English for a text missing in Japanese is intended.
    fallbackWarn: false,
    missingWarn: false,
    // Texts are shown through text interpolation only, never as HTML.
    warnHtmlMessage: false,
  });
}

export type AppI18n = ReturnType<typeof buildI18n>;

// The page has one instance. Code outside components (stores, the error
// mapper, alert states) reads texts through the latest one made, so tests
// that make their own instance get their own language.
let activeI18n: AppI18n | null = null;

let deferredTexts: Record<Language, Catalogue> | null = null;
let deferredLoad: Promise<void> | null = null;
let markDeferredTextsIn: () => void = () => {};
const deferredTextsIn = new Promise<void>((resolve) => {
  markDeferredTextsIn = resolve;
});

export function createAppI18n(language: Language, messages: Record<Language, Catalogue> = catalogues): AppI18n {
  activeI18n = buildI18n(language, messages);
  if (deferredTexts) addSections(activeI18n, deferredTexts);
  return activeI18n;
}

function addSections(i18n: AppI18n, sections: Record<Language, Catalogue>): void {
  for (const language of languages) i18n.global.mergeLocaleMessage(language, sections[language]);
}

// The texts of screens and dialogs the start-up frame does not draw: the page
// asks for them once it has painted, and whatever shows them waits for them.
// A failed fetch is not kept, so the next screen or dialog asks again.
export function loadDeferredTexts(): Promise<void> {
  deferredLoad ??= import('./deferred-catalogues').then(
    ({ deferredCatalogues }) => {
      deferredTexts = deferredCatalogues;
      if (activeI18n) addSections(activeI18n, deferredCatalogues);
      markDeferredTextsIn();
    },
    (failure: unknown) => {
      deferredLoad = null;
      throw failure;
    },
  );
  return deferredLoad;
}

// Resolves once the deferred texts are in, without asking for them earlier
// than the page does.
export function whenDeferredTextsIn(): Promise<void> {
  return deferredTextsIn;
}

// A loader of a split-off component that resolves once its texts are in too.
export function withDeferredTexts<T>(load: () => Promise<T>): () => Promise<T> {
  return () => Promise.all([load(), loadDeferredTexts()]).then(([loaded]) => loaded);
}

export function appI18n(): AppI18n {
  return activeI18n ?? createAppI18n(detectLocale());
}

export function currentLanguage(): Language {
  const locale = appI18n().global.locale.value;
  return isLanguage(locale) ? locale : fallbackLanguage;
}

// A text of the current language, for code that keeps the result as a value:
// it stays in the language it was made in.
export function translate(path: string, values: Record<string, unknown> = {}): string {
  return appI18n().global.t(path, values);
}

// Redraws every text at once and is used at the next start.
export function setLocale(language: Language): void {
  appI18n().global.locale.value = language;
  if (typeof document !== 'undefined') document.documentElement.lang = language;
  writeStorage(storageKeys.locale, language);
}
