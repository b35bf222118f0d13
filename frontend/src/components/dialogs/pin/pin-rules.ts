// What the PIN dialog checks before it asks the key. Lengths count UTF-16
// code units, as the fields' own length limits do; the key judges the rest
// (its own minimum, its policy).
export const minimumPinLength = 4;
export const maximumPinLength = 63;
// From this many retries down the dialog warns before the PIN is typed.
export const lowRetries = 3;

export type PinMode = 'set' | 'change';

export type PinRuleMessage = 'pinModal.errorMinLength' | 'pinModal.errorMismatch' | 'pinModal.errorCurrentRequired';

export interface PinFields {
  currentPin: string;
  newPin: string;
  confirmation: string;
}

// Without key information the dialog offers to set a PIN.
export function pinModeOf(hasPin: boolean | undefined): PinMode {
  return hasPin === true ? 'change' : 'set';
}

// Shown under the fields while typing: nothing is said about an empty field.
export function inlinePinMessage(fields: PinFields): PinRuleMessage | null {
  const length = fields.newPin.length;
  if (length > 0 && length < minimumPinLength) return 'pinModal.errorMinLength';
  if (fields.confirmation !== '' && fields.confirmation !== fields.newPin) return 'pinModal.errorMismatch';
  return null;
}

// Why a submission goes no further, in the order the dialog checks.
export function submitRefusal(mode: PinMode, fields: PinFields): PinRuleMessage | null {
  if (fields.newPin.length < minimumPinLength) return 'pinModal.errorMinLength';
  if (fields.newPin !== fields.confirmation) return 'pinModal.errorMismatch';
  if (mode === 'change' && fields.currentPin === '') return 'pinModal.errorCurrentRequired';
  return null;
}

export function canSubmit(mode: PinMode, fields: PinFields): boolean {
  if (inlinePinMessage(fields) !== null || fields.newPin === '' || fields.confirmation === '') return false;
  return mode === 'set' || fields.currentPin !== '';
}

export function retriesAreLow(retries: number | null): boolean {
  return retries !== null && retries <= lowRetries;
}
