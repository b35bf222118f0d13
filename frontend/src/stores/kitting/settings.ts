// The bulk setup's settings: what each key gets, kept in local storage so
// the next batch starts with the same choices.
import { reactive, watch } from 'vue';
import { readStorageJson, storageKeys, writeStorage } from '../../storage';
import { defaultColor } from '../../components/ledger/inventory/color-palette';

export type NicknameMode = 'auto' | 'manual';

export interface KittingSettings {
  registerLedger: boolean;
  nicknameMode: NicknameMode;
  nicknamePrefix: string;
  nextNumber: number;
  digits: number;
  colorTag: string;
  tags: string;
  memo: string;
  setMinPinLength: boolean;
  minPinLength: number;
  changePin: boolean;
  forcePinChange: boolean;
}

export function defaultKittingSettings(): KittingSettings {
  return {
    registerLedger: false,
    nicknameMode: 'auto',
    nicknamePrefix: '',
    nextNumber: 1,
    digits: 3,
    colorTag: defaultColor,
    tags: '',
    memo: '',
    setMinPinLength: false,
    minPinLength: 6,
    changePin: false,
    forcePinChange: true,
  };
}

// Stored members replace the defaults; anything unreadable gives the defaults.
export function loadKittingSettings(): KittingSettings {
  const stored = readStorageJson(storageKeys.kittingSettings);
  const settings = defaultKittingSettings();
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return settings;
  return { ...settings, ...(stored as Partial<KittingSettings>) };
}

// The prefix, then the number padded with zeros to at least `digits` places
// (one at least); a longer number is never cut.
export function autoNickname(prefix: string, number: number, digits: number): string {
  return `${prefix}${String(number).padStart(Math.max(1, digits), '0')}`;
}

export function useKittingSettings() {
  const settings = reactive(loadKittingSettings());
  watch(settings, () => writeStorage(storageKeys.kittingSettings, JSON.stringify(settings)), { deep: true });
  return settings;
}
