// Why the bulk setup cannot start with these settings, as the view shows it
// under the form: the first problem that applies, or none.
import { codePointCount } from './examine';
import type { KittingSettings } from './settings';

export interface StartProblem {
  key: string;
  values?: Record<string, unknown>;
}

const utf8 = new TextEncoder();

function isWholeIn(value: number, min: number, max: number): boolean {
  return Number.isInteger(value) && value >= min && value <= max;
}

function pinProblem(pin: string, confirmation: string): StartProblem | null {
  if (pin === '') return { key: 'kitting.errors.pinRequired' };
  if (codePointCount(pin) < 4) return { key: 'kitting.errors.pinTooShort' };
  if (utf8.encode(pin).length > 63) return { key: 'kitting.errors.pinTooLong' };
  if (pin !== confirmation) return { key: 'kitting.errors.pinMismatch' };
  return null;
}

function minLengthProblem(settings: KittingSettings, pin: string): StartProblem | null {
  if (!isWholeIn(settings.minPinLength, 4, 63)) return { key: 'kitting.errors.minPinLengthRange' };
  if (settings.changePin && codePointCount(pin) < settings.minPinLength) {
    return { key: 'kitting.errors.pinShorterThanMin', values: { min: settings.minPinLength } };
  }
  return null;
}

function nicknameProblem(settings: KittingSettings): StartProblem | null {
  if (!isWholeIn(settings.nextNumber, 0, Number.MAX_SAFE_INTEGER)) return { key: 'kitting.errors.numberInvalid' };
  if (!isWholeIn(settings.digits, 1, 8)) return { key: 'kitting.errors.digitsInvalid' };
  return null;
}

export function startProblem(settings: KittingSettings, pin: string, confirmation: string, keyPlugged: boolean): StartProblem | null {
  if (keyPlugged) return { key: 'kitting.errors.keyConnectedBeforeStart' };
  if (!settings.changePin && !settings.setMinPinLength && !settings.registerLedger) return { key: 'kitting.errors.nothingToDo' };
  const problems = [
    settings.changePin ? pinProblem(pin, confirmation) : null,
    settings.setMinPinLength ? minLengthProblem(settings, pin) : null,
    settings.registerLedger && settings.nicknameMode === 'auto' ? nicknameProblem(settings) : null,
  ];
  return problems.find((problem) => problem !== null) ?? null;
}
