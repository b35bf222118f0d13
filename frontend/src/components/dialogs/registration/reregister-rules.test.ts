import { beforeEach, describe, expect, it } from 'vitest';
import { textOf } from '../../../alerts/alert-text';
import { createAppI18n } from '../../../i18n';
import { recordWith } from '../../../test-support/ledger-fixtures';
import {
  canSubmitReregister,
  canUseFingerprint,
  classifyReregisterError,
  modelMismatch,
  modelsDiffer,
  protocolMismatch,
  reregisterPinNotSet,
  type ReregisterChoices,
  type ReregisterSituation,
} from './reregister-rules';

const records = [recordWith({ id: 'r-1', nickname: 'Desk' }), recordWith({ id: 'r 2', nickname: 'Spare' })];

describe('re-register dialog rules', () => {
  beforeEach(() => createAppI18n('en'));

  it.each([
    ['cb69481e-8ff7-4039-93ec-0a2729a154a8', 'CB69481E8FF7403993EC0A2729A154A8', false],
    ['cb69481e-8ff7-4039-93ec-0a2729a154a8', '77010bd7-212a-4fc9-b236-d2ca5e9d4084', true],
    ['', '77010bd7-212a-4fc9-b236-d2ca5e9d4084', false],
    ['00000000-0000-0000-0000-000000000000', '77010bd7-212a-4fc9-b236-d2ca5e9d4084', false],
    ['77010bd7-212a-4fc9-b236-d2ca5e9d4084', '0000', false],
    ['ab', 'abc', true],
    ['-', '--', false],
  ])('%j and %j are different models: %s', (a, b, differ) => {
    expect([modelsDiffer(a, b), modelsDiffer(b, a)]).toEqual([differ, differ]);
  });

  it.each([
    ['REREGISTER_NOT_NEEDED:r-1: このキーは既にこのレコードとして照合できるため、再登録の必要はありません。', 'notNeeded', "This key can already be identified as 'Desk', so it does not need to be re-registered."],
    ['REREGISTER_OTHER_RECORD: r 2 : このキーは別のレコードとして登録されています。', 'otherRecord', "This key is registered as another record, 'Spare'."],
    ['REREGISTER_OTHER_RECORD:gone: x', 'otherRecord', "This key is registered as another record, ''."],
    ['REREGISTER_OTHER_RECORD:r-1', 'otherRecord', "This key is registered as another record, 'Desk'."],
    ['REREGISTER_MODEL_MISMATCH: 接続中のキーは、登録済みのキーとは別の機種です。', 'modelMismatch', 'The connected key is a different model from the registered key.'],
    ['PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。', 'pinRequired', 'This key needs its PIN. Enter the PIN and try again.'],
    ['response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED', 'pinRequired', 'This key needs its PIN. Enter the PIN and try again.'],
    ['RECORD_NOT_FOUND: 指定されたキーが見つかりません。', 'other', 'The ledger entry could not be found. It may have been deleted.'],
    ['REREGISTER_PROTOCOL_MISMATCH: x', 'other', 'The connected key and the registered key are different types (FIDO2 / U2F), so it cannot be re-registered.'],
    ['PIN_INVALID: PINが正しくありません。', 'other', 'Incorrect PIN. Please check your remaining retry attempts.'],
    ['ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。', 'other', 'This security key is already registered in the key inventory.'],
  ])('%j is %s: %s', (text, kind, message) => {
    const classified = classifyReregisterError(text, records);
    expect([classified.kind, textOf(classified.message)]).toEqual([kind, message]);
  });

  it('reads an Error as its message', () => {
    expect(classifyReregisterError(new Error('REREGISTER_NOT_NEEDED:r-1: x'), records).kind).toBe('notNeeded');
  });

  const fido2 = { hasPin: true, supportsUserVerification: false, aaguid: 'cb69481e-8ff7-4039-93ec-0a2729a154a8' };
  const situation = (part: Partial<ReregisterSituation>): ReregisterSituation => ({ record: records[0]!, u2f: false, info: fido2, ...part });
  const u2fRecord = recordWith({ id: 'u', protocol: 'u2f', aaguid: '' });
  const otherModel = recordWith({ id: 'm', aaguid: '77010bd7-212a-4fc9-b236-d2ca5e9d4084' });
  const choices = (part: Partial<ReregisterChoices> = {}): ReregisterChoices => ({ usePin: true, pin: '1234', mismatchAccepted: false, ...part });

  it.each<[string, ReregisterSituation, boolean, boolean, boolean, boolean]>([
    // situation, protocol mismatch, model mismatch, fingerprint, PIN not set
    ['FIDO2 record and key', situation({}), false, false, false, false],
    ['U2F record, FIDO2 key of another model', situation({ record: u2fRecord, info: { ...fido2, aaguid: '77010bd7-212a-4fc9-b236-d2ca5e9d4084' } }), true, false, false, false],
    ['FIDO2 record, U2F key', situation({ u2f: true, info: { hasPin: false, supportsUserVerification: false, aaguid: '' } }), true, false, false, false],
    ['another model', situation({ record: otherModel }), false, true, false, false],
    ['a key with built-in verification', situation({ info: { ...fido2, supportsUserVerification: true } }), false, false, true, false],
    ['a FIDO2 key without PIN', situation({ info: { ...fido2, hasPin: false } }), false, false, false, true],
    ['no key information', situation({ info: null }), false, false, false, true],
    ['no record', situation({ record: null }), false, false, false, false],
  ])('%s: protocol mismatch, model mismatch, fingerprint, PIN not set', (_, at, protocol, model, fingerprint, pinNotSet) => {
    expect([protocolMismatch(at), modelMismatch(at), canUseFingerprint(at), reregisterPinNotSet(at)]).toEqual([protocol, model, fingerprint, pinNotSet]);
  });

  it.each<[string, ReregisterSituation, ReregisterChoices, boolean]>([
    ['with a PIN', situation({}), choices(), true],
    ['with a blank PIN', situation({}), choices({ pin: ' \u3000' }), false],
    ['by fingerprint without PIN', situation({}), choices({ usePin: false, pin: '' }), true],
    ['a U2F key without PIN', situation({ record: u2fRecord, u2f: true, info: { hasPin: false, supportsUserVerification: false, aaguid: '' } }), choices({ pin: '' }), true],
    ['across protocols', situation({ record: u2fRecord }), choices(), false],
    ['to a key without PIN', situation({ info: { ...fido2, hasPin: false } }), choices(), false],
    ['another model not accepted', situation({ record: otherModel }), choices(), false],
    ['another model accepted', situation({ record: otherModel }), choices({ mismatchAccepted: true }), true],
    ['without a record', situation({ record: null }), choices(), false],
    ['without key information', situation({ info: null }), choices(), false],
  ])('whether it may send %s', (_, at, chosen, allowed) => {
    expect(canSubmitReregister(at, chosen)).toBe(allowed);
  });
});
