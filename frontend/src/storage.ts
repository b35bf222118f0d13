// Everything the page keeps between runs lies in the web view's local
// storage under these nine keys, spelled exactly so (three with underscores,
// six with hyphens). The uninstall clears them when the user does not keep
// the data, so no other key may be used.
export const storageKeys = {
  locale: 'zevrin-locale',
  termsAccepted: 'zevrin-terms-accepted',
  mdsInitialFetchAttempted: 'zevrin-mds-initial-fetch-attempted',
  sidebarCollapsed: 'zevrin_sidebar_collapsed',
  devModeEnabled: 'zevrin_dev_mode_enabled',
  ctapHistory: 'zevrin_ctap_history',
  kittingSettings: 'zevrin-kitting-settings',
  learningProgress: 'zevrin-learning-progress',
  learningCompletedAt: 'zevrin-learning-completed-at',
} as const;

export type StorageKey = (typeof storageKeys)[keyof typeof storageKeys];

// Local storage can be switched off or full; callers treat an unreadable key
// as a missing one and a failed write as done, so these never throw.

export interface StorageRead {
  readable: boolean;
  value: string | null;
}

// Tells a missing key apart from storage that cannot be read at all, for the
// few callers that must not act when they cannot know.
export function readStorage(key: StorageKey): StorageRead {
  try {
    return { readable: true, value: window.localStorage.getItem(key) };
  } catch {
    return { readable: false, value: null };
  }
}

export function readStorageText(key: StorageKey): string | null {
  return readStorage(key).value;
}

// Malformed or missing JSON gives null; each owner chooses its default.
export function readStorageJson(key: StorageKey): unknown {
  const text = readStorageText(key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function writeStorage(key: StorageKey, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // A full or disabled storage only costs the value at the next start.
  }
}

export function removeStorage(key: StorageKey): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Storage that cannot be reached holds nothing to remove for this run.
  }
}

// "true" exactly; anything else, a missing key included, is false.
export function readStorageFlag(key: StorageKey): boolean {
  return readStorageText(key) === 'true';
}

export function writeStorageFlag(key: StorageKey, value: boolean): void {
  writeStorage(key, value ? 'true' : 'false');
}
