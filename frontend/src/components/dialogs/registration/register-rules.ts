// The register dialog's rules: how the key verifies the user, what the
// dialog asks for, and what refuses a submission before the back end is asked.
import type { AlertText, CatalogueMessage } from '../../../alerts/alert-text';
import type { DeviceInfo } from '../../../api/device-info';
import { trimWhiteSpace } from '../../../text/white-space';

// What the dialog reads of the connected key.
export interface RegisterSituation {
  editMode: boolean;
  u2f: boolean;
  info: Pick<DeviceInfo, 'hasPin' | 'supportsUserVerification' | 'supportsBio'> | null;
}

export function isBioCapable(situation: RegisterSituation): boolean {
  return situation.info?.supportsBio === true || situation.info?.supportsUserVerification === true;
}

// A key with built-in verification may use its PIN instead.
export function canSwitchToPin(situation: RegisterSituation): boolean {
  return !situation.u2f && situation.info?.supportsUserVerification === true;
}

export function isPinNotSet(situation: RegisterSituation): boolean {
  return !situation.editMode && !situation.u2f && situation.info?.hasPin !== true;
}

// A key without built-in verification needs the PIN field from the start.
export function showsPinAtFirst(situation: RegisterSituation): boolean {
  return !situation.editMode && !situation.u2f && !canSwitchToPin(situation);
}

export function showsPinToggle(situation: RegisterSituation): boolean {
  return !situation.editMode && canSwitchToPin(situation) && !isPinNotSet(situation);
}

export type VerificationKind = 'u2f' | 'pinNotSet' | 'pin' | 'builtIn';

export function verificationKind(situation: RegisterSituation, pinShown: boolean): VerificationKind {
  if (situation.u2f) return 'u2f';
  if (isPinNotSet(situation)) return 'pinNotSet';
  return pinShown ? 'pin' : 'builtIn';
}

// The catalogue key of what to do while the key waits for the user.
export function touchInstruction(situation: RegisterSituation, pinShown: boolean): string {
  const bio = isBioCapable(situation);
  if (bio) return pinShown ? 'registerModal.waitingTouchBio' : 'registerModal.touchInstructionBio';
  return pinShown ? 'registerModal.waitingPinTouch' : 'registerModal.touchInstruction';
}

export function isBlank(text: string): boolean {
  return trimWhiteSpace(text) === '';
}

// The PIN goes to the key exactly as typed; trimming only tells whether one was typed.
export function pinToSend(pin: string): string | null {
  return isBlank(pin) ? null : pin;
}

// Comma-separated, each trimmed, empty ones dropped.
export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map(trimWhiteSpace)
    .filter((tag) => tag !== '');
}

// A back-end answer that means the key wants its PIN.
export function asksForPin(failure: string): boolean {
  return ['PIN_REQUIRED', '0x36', 'CTAP2_ERR_PIN_REQUIRED', 'pinRequired'].some((marker) => failure.includes(marker));
}

export interface RegisterForm {
  nickname: string;
  pin: string;
  pinShown: boolean;
}

export interface Refusal {
  message: AlertText;
  focusPin: boolean;
}

// The first reason, in the dialog's order, not to send the form.
export function submitRefusal(
  situation: RegisterSituation,
  form: RegisterForm,
  customFieldProblem: CatalogueMessage | null,
  translate: (key: string) => AlertText,
): Refusal | null {
  if (isBlank(form.nickname)) return { message: translate('registerModal.nicknameRequired'), focusPin: false };
  if (customFieldProblem !== null) return { message: customFieldProblem, focusPin: false };
  if (isPinNotSet(situation)) return { message: translate('registerModal.authTypePinNotSetDesc'), focusPin: false };
  if (!situation.editMode && form.pinShown && isBlank(form.pin)) return { message: translate('registerModal.pinRequired'), focusPin: true };
  return null;
}
