// The re-register dialog's rules, shared with the setup wizard: whether two
// AAGUIDs name different models, what a failure means, and when the dialog
// may send.
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { catalogueText, mappedFailure, type CatalogueMessage, type MappedFailure } from '../../../alerts/alert-text';
import { failureText } from '../../../errors/translate-fido-error';
import { isBlank } from './register-rules';

// An AAGUID without hyphens, in lower case; none when empty or all zeros.
function aaguidKey(aaguid: string): string | null {
  const key = aaguid.replaceAll('-', '').toLowerCase();
  return /^0*$/.test(key) ? null : key;
}

// A missing AAGUID on either side never counts as another model, as the back end decides.
export function modelsDiffer(a: string, b: string): boolean {
  const first = aaguidKey(a);
  const second = aaguidKey(b);
  return first !== null && second !== null && first !== second;
}

export type ReregisterErrorKind = 'notNeeded' | 'otherRecord' | 'modelMismatch' | 'pinRequired' | 'other';

export interface ReregisterError {
  kind: ReregisterErrorKind;
  message: CatalogueMessage | MappedFailure;
}

// The back end names a record as "CODE:<id>: ..."; its nickname, or empty
// text when the list does not hold it.
function namedRecordNickname(text: string, code: string, records: readonly RegisteredKeyRecord[]): string {
  const start = text.indexOf(`${code}:`) + code.length + 1;
  const end = text.indexOf(':', start);
  const id = text.slice(start, end < 0 ? undefined : end).trim();
  return records.find((record) => record.id === id)?.nickname ?? '';
}

export function classifyReregisterError(error: unknown, records: readonly RegisteredKeyRecord[]): ReregisterError {
  const text = failureText(error);
  if (text.includes('REREGISTER_NOT_NEEDED:')) {
    return { kind: 'notNeeded', message: catalogueText('reregister.errors.notNeeded', { name: namedRecordNickname(text, 'REREGISTER_NOT_NEEDED', records) }) };
  }
  if (text.includes('REREGISTER_OTHER_RECORD:')) {
    return { kind: 'otherRecord', message: catalogueText('reregister.errors.otherRecord', { name: namedRecordNickname(text, 'REREGISTER_OTHER_RECORD', records) }) };
  }
  if (text.includes('REREGISTER_MODEL_MISMATCH:')) return { kind: 'modelMismatch', message: catalogueText('reregister.errors.modelMismatch') };
  if (text.includes('PIN_REQUIRED') || text.includes('0x36')) return { kind: 'pinRequired', message: catalogueText('reregister.errors.pinRequired') };
  return { kind: 'other', message: mappedFailure(error) };
}

export interface ReregisterSituation {
  record: RegisteredKeyRecord | null;
  u2f: boolean;
  info: { hasPin: boolean; supportsUserVerification: boolean; aaguid: string } | null;
}

export function protocolMismatch({ record, info, u2f }: ReregisterSituation): boolean {
  return record !== null && info !== null && (record.protocol === 'u2f') !== u2f;
}

export function modelMismatch({ record, info }: ReregisterSituation): boolean {
  return record !== null && info !== null && modelsDiffer(record.aaguid, info.aaguid);
}

export function canUseFingerprint({ u2f, info }: ReregisterSituation): boolean {
  return !u2f && info?.supportsUserVerification === true;
}

export function reregisterPinNotSet({ u2f, info }: ReregisterSituation): boolean {
  return !u2f && info?.hasPin !== true;
}

export interface ReregisterChoices {
  usePin: boolean;
  pin: string;
  mismatchAccepted: boolean;
}

export function canSubmitReregister(situation: ReregisterSituation, choices: ReregisterChoices): boolean {
  if (situation.record === null || situation.info === null) return false;
  if (protocolMismatch(situation) || reregisterPinNotSet(situation)) return false;
  if (modelMismatch(situation) && !choices.mismatchAccepted) return false;
  return situation.u2f || !choices.usePin || !isBlank(choices.pin);
}
