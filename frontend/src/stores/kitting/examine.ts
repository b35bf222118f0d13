// What the bulk setup does with a newly plugged-in key, before anything is
// sent to it: skip it (and why), ask for its nickname and custom values, or
// set it up at once.
import type { DeviceInfo } from '../../api/device-info';
import type { LedgerTemplate } from '../../api/ledger-types';
import { activeFields } from '../../components/ledger/custom-fields/field-values';
import type { KittingSettings } from './settings';

export type KeyVerdict =
  | { kind: 'skip'; message: string; values?: Record<string, unknown> }
  | { kind: 'askForInput' }
  | { kind: 'setUp' };

// A key that does not say asks for four characters.
export function keyMinPinLength(info: DeviceInfo): number {
  return info.minPinLength ?? 4;
}

export function codePointCount(text: string): number {
  return [...text].length;
}

export function examineKey(info: DeviceInfo, settings: KittingSettings, pin: string, template: LedgerTemplate): KeyVerdict {
  if (info.protocol === 'u2f') return { kind: 'skip', message: 'kitting.log.skippedU2f' };
  if (info.hasPin) return { kind: 'skip', message: 'kitting.log.skippedHasPin' };
  // A key that always demands verification cannot be registered by touch alone.
  if (settings.registerLedger && !settings.changePin && info.alwaysUv === true) {
    return { kind: 'skip', message: 'kitting.log.skippedAlwaysUv' };
  }
  const min = keyMinPinLength(info);
  if (settings.changePin && codePointCount(pin) < min) {
    return { kind: 'skip', message: 'kitting.log.skippedPinTooShort', values: { min } };
  }
  if (settings.registerLedger && (settings.nicknameMode === 'manual' || activeFields(template).length > 0)) {
    return { kind: 'askForInput' };
  }
  return { kind: 'setUp' };
}
