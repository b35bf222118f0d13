// What the option dialog reads of the key's information, and the rules it
// applies before it asks the key: the back end checks nothing first.
import type { DeviceInfo } from '../../../api/device-info';

// CTAP 2.1 keys take minimum PIN lengths up to 63, the longest PIN there is.
export const highestMinimum = 63;
// A first proposal below this would barely raise a key's factory minimum.
const lowestFirstProposal = 6;
// The PIN protocol carries at most 63 bytes of UTF-8.
export const maximumPinBytes = 63;
// What a key that does not report its minimum is taken to have.
const defaultMinimum = 4;

export type ConfigTab = 'minPinLength' | 'forceChangePin' | 'alwaysUv';

export const configTabs: readonly { id: ConfigTab; title: string }[] = [
  { id: 'minPinLength', title: 'authnrConfig.minPinLengthTitle' },
  { id: 'forceChangePin', title: 'authnrConfig.forceChangePinTitle' },
  { id: 'alwaysUv', title: 'authnrConfig.alwaysUvTitle' },
];

export interface ConfigState {
  hasPin: boolean;
  currentMinimum: number;
  forceChangePending: boolean;
  alwaysUv: boolean;
  configSupported: boolean;
  minimumSettable: boolean;
}

export function configStateOf(info: DeviceInfo | null): ConfigState {
  const configSupported = info?.supportsAuthnrCfg ?? false;
  return {
    hasPin: info?.hasPin ?? false,
    currentMinimum: info?.minPinLength ?? defaultMinimum,
    forceChangePending: info?.forcePinChange ?? false,
    alwaysUv: info?.alwaysUv ?? false,
    configSupported,
    minimumSettable: (info?.supportsSetMinPinLength ?? false) || configSupported,
  };
}

// A tab's label: the first word of its section title.
export function tabLabel(title: string): string {
  return title.trim().split(/\s+/)[0] ?? title;
}

// The proposal each time the dialog opens.
export function openingProposal(currentMinimum: number): number {
  return Math.min(highestMinimum, Math.max(currentMinimum + 1, lowestFirstProposal));
}

// The proposal once the key's minimum has caught up with it.
export function followingProposal(currentMinimum: number): number {
  return Math.min(highestMinimum, currentMinimum + 1);
}

// A typed number may be anything; only a whole number above the current
// minimum and within the key's range is sent.
export function isSendableProposal(proposal: number, currentMinimum: number): boolean {
  return Number.isInteger(proposal) && proposal > currentMinimum && proposal <= highestMinimum;
}

export interface RuleMessage {
  key: string;
  values?: Record<string, number>;
}

// The PIN a key without one is given before its change is forced must meet
// the key's minimum, which counts code points, and fit the protocol in bytes.
export function newPinRuleMessage(newPin: string, confirmation: string, currentMinimum: number): RuleMessage | null {
  if (newPin !== '' && [...newPin].length < currentMinimum) {
    return { key: 'setupWizard.pin.tooShort', values: { min: currentMinimum } };
  }
  if (new TextEncoder().encode(newPin).length > maximumPinBytes) return { key: 'setupWizard.pin.tooLong' };
  if (confirmation !== '' && confirmation !== newPin) return { key: 'setupWizard.pin.mismatch' };
  return null;
}

export interface ForceChangeFields {
  currentPin: string;
  newPin: string;
  confirmation: string;
}

export function forceChangeFormValid(state: ConfigState, fields: ForceChangeFields): boolean {
  if (state.forceChangePending) return false;
  if (state.hasPin) return fields.currentPin !== '';
  return (
    fields.newPin !== '' &&
    fields.newPin === fields.confirmation &&
    newPinRuleMessage(fields.newPin, fields.confirmation, state.currentMinimum) === null
  );
}
