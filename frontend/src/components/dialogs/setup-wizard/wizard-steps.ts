// The setup wizard's rules that need no key: which steps it has, which
// earlier records a reset key may keep and in what order, and when each
// step's form may be sent.
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { modelsDiffer } from '../registration/reregister-rules';
import { isBlank } from '../registration/register-rules';

export type WizardStep = 'welcome' | 'pin' | 'fingerprint' | 'register' | 'done';

export function wizardSteps(supportsBio: boolean): WizardStep[] {
  return supportsBio ? ['welcome', 'pin', 'fingerprint', 'register', 'done'] : ['welcome', 'pin', 'register', 'done'];
}

function lastActivity(record: RegisteredKeyRecord): string {
  return record.lastConnectedAt || record.registeredAt;
}

// FIDO2 records only: first the record of the key just reset, then records
// of the same model, then of another; within a group the most recently seen
// first (the time texts compared as texts).
export function reregisterCandidates(records: readonly RegisteredKeyRecord[], resetRecordId: string | null, keyAaguid: string): RegisteredKeyRecord[] {
  const group = (record: RegisteredKeyRecord) => (record.id === resetRecordId ? 0 : modelsDiffer(record.aaguid, keyAaguid) ? 2 : 1);
  return records
    .filter((record) => record.protocol !== 'u2f')
    .sort((a, b) => group(a) - group(b) || (lastActivity(a) < lastActivity(b) ? 1 : lastActivity(a) > lastActivity(b) ? -1 : 0));
}

export type RegisterMode = 'new' | 'reregister';

export interface RegisterChoice {
  mode: RegisterMode;
  nickname: string;
  chosen: RegisteredKeyRecord | null;
  mismatchAccepted: boolean;
  keyAaguid: string;
}

export function modelMismatch(choice: RegisterChoice): boolean {
  return choice.chosen !== null && modelsDiffer(choice.chosen.aaguid, choice.keyAaguid);
}

export function registerReady(choice: RegisterChoice): boolean {
  if (choice.mode === 'new') return !isBlank(choice.nickname);
  return choice.chosen !== null && (!modelMismatch(choice) || choice.mismatchAccepted);
}
