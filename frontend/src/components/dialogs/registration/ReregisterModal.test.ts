import { afterEach, describe, expect, it } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import type { DeviceInfo } from '../../../api/device-info';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { ledgerHarness, type LedgerHarness } from '../../../test-support/ledger-dialog-harness';
import { recordWith } from '../../../test-support/ledger-fixtures';
import ReregisterModal from './ReregisterModal.vue';

const keyAaguid = 'cb69481e-8ff7-4039-93ec-0a2729a154a8';
const target = recordWith({ id: 'r1', nickname: 'Desk', productName: 'YubiKey 5 NFC', aaguid: keyAaguid, registeredAt: '2026-03-01T09:00:00+00:00' });
const other = recordWith({ id: 'r2', nickname: 'Spare' });
const otherModel = recordWith({ id: 'r3', nickname: 'Bio', aaguid: '77010bd7-212a-4fc9-b236-d2ca5e9d4084' });
const u2fRecord = recordWith({ id: 'r4', nickname: 'Token', protocol: 'u2f', aaguid: '' });
const pinOnly: Partial<DeviceInfo> = { hasPin: true, supportsUserVerification: false, aaguid: keyAaguid, productName: 'YubiKey 5 NFC' };
const builtIn: Partial<DeviceInfo> = { ...pinOnly, supportsUserVerification: true };
const u2fKey: Partial<DeviceInfo> = { protocol: 'u2f', supportsCtap2: false, versions: ['U2F_V2'], aaguid: '', hasPin: false };

let harness: LedgerHarness;
let wrapper: VueWrapper;
afterEach(() => harness.end());

async function open(info: Partial<DeviceInfo>, record: RegisteredKeyRecord = target) {
  harness = await ledgerHarness(info, { records: [target, other, otherModel, u2fRecord] });
  wrapper = harness.mount(ReregisterModal, { isOpen: true, targetRecord: record });
  await flushPromises();
}

const byTestId = (testId: string) => wrapper.find(`[data-testid="${testId}"]`);
const has = (testId: string) => byTestId(testId).exists();
const submitDisabled = () => (byTestId('reregister-submit').element as HTMLButtonElement).disabled;
const reregisterCalls = () => harness.backEnd.calls.filter((call) => call.cmd === 'reregister_key').map((call) => call.args);

async function submit() {
  await wrapper.find('form').trigger('submit');
  await flushPromises();
}

describe('re-register dialog', () => {
  it('shows the kept record and the connected key', async () => {
    await open(pinOnly);
    expect(byTestId('reregister-target').text()).toBe('Record to keepDeskYubiKey 5 NFCRegistered: 03/01/2026');
    expect(byTestId('reregister-connected').text()).toBe(`Connected keyYubiKey 5 NFCAAGUID: ${keyAaguid}`);
  });

  it.each<[string, Partial<DeviceInfo>, RegisteredKeyRecord, string[], boolean]>([
    ['a FIDO2 key with a PIN', pinOnly, target, ['reregister-pin'], true],
    ['a key with built-in verification', builtIn, target, ['reregister-use-fingerprint', 'reregister-use-pin'], false],
    ['a key without PIN', { ...pinOnly, hasPin: false }, target, ['reregister-pin-not-set'], true],
    ['a U2F record and a FIDO2 key', pinOnly, u2fRecord, ['reregister-protocol-mismatch'], true],
    ['another model', pinOnly, otherModel, ['reregister-pin', 'reregister-mismatch'], true],
  ])('opens for %s with its parts shown and the submit disabled or not', async (_, info, record, shown, disabled) => {
    await open(info, record);
    const parts = [
      'reregister-pin',
      'reregister-use-fingerprint',
      'reregister-use-pin',
      'reregister-pin-not-set',
      'reregister-protocol-mismatch',
      'reregister-mismatch',
    ];
    expect(parts.filter(has)).toEqual(shown);
    expect(submitDisabled()).toBe(disabled);
  });

  it('needs the accepted mismatch and a PIN that is not blank', async () => {
    await open(pinOnly, otherModel);
    await byTestId('reregister-pin').setValue(' \u3000');
    await byTestId('reregister-mismatch').setValue(true);
    expect(submitDisabled()).toBe(true);
    await byTestId('reregister-pin').setValue(' 1234');
    expect(submitDisabled()).toBe(false);
    await byTestId('reregister-mismatch').setValue(false);
    expect(submitDisabled()).toBe(true);
  });

  it.each<[string, Partial<DeviceInfo>, RegisteredKeyRecord, (w: VueWrapper) => Promise<unknown>, Record<string, unknown>]>([
    [
      'with the PIN as typed',
      pinOnly,
      target,
      (w) => w.find('[data-testid="reregister-pin"]').setValue(' 12 34 '),
      { recordId: 'r1', pin: ' 12 34 ', allowModelMismatch: false },
    ],
    ['by fingerprint', builtIn, target, async () => {}, { recordId: 'r1', pin: null, allowModelMismatch: false }],
    [
      'another model, accepted',
      pinOnly,
      otherModel,
      async (w) => {
        await w.find('[data-testid="reregister-mismatch"]').setValue(true);
        await w.find('[data-testid="reregister-pin"]').setValue('1234');
      },
      { recordId: 'r3', pin: '1234', allowModelMismatch: true },
    ],
    ['a U2F key without PIN', u2fKey, u2fRecord, async () => {}, { recordId: 'r4', pin: null, allowModelMismatch: false }],
  ])('re-registers %s and shows it done', async (_, info, record, choose, args) => {
    await open(info, record);
    harness.backEnd.handle('reregister_key', () => ({ ...record, credentialId: 'beef' }));
    await choose(wrapper);
    await submit();
    expect(reregisterCalls()).toEqual([args]);
    expect(byTestId('reregister-success').text()).toContain(`'${record.nickname}'`);
    expect([has('reregister-submit'), document.activeElement]).toEqual([false, byTestId('reregister-close').element]);
    expect(harness.keyStore.currentKeyRecord?.credentialId).toBe('beef');
  });

  it.each([
    ['REREGISTER_NOT_NEEDED:r1: このキーは既にこのレコードとして照合できるため、再登録の必要はありません。', "This key can already be identified as 'Desk', so it does not need to be re-registered."],
    ['REREGISTER_OTHER_RECORD:r2: このキーは別のレコードとして登録されています。', "This key is registered as another record, 'Spare'."],
    ['REREGISTER_OTHER_RECORD:gone: このキーは別のレコードとして登録されています。', "This key is registered as another record, ''."],
    ['RECORD_NOT_FOUND: 指定されたキーが見つかりません。', 'The ledger entry could not be found. It may have been deleted.'],
  ])('shows the failure %j as %j, and clears the PIN', async (failure, message) => {
    await open(pinOnly);
    harness.backEnd.handle('reregister_key', () => {
      throw failure;
    });
    await byTestId('reregister-pin').setValue('1234');
    await submit();
    expect(byTestId('reregister-alert').text()).toBe(message);
    expect((byTestId('reregister-pin').element as HTMLInputElement).value).toBe('');
  });

  it('switches to the PIN with a warning when the key asks for it', async () => {
    await open(builtIn);
    harness.backEnd.handle('reregister_key', () => {
      throw 'PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。';
    });
    await submit();
    expect(byTestId('reregister-alert').text()).toBe('This key needs its PIN. Enter the PIN and try again.');
    expect(byTestId('reregister-use-pin').attributes('aria-pressed')).toBe('true');
    expect(document.activeElement).toBe(byTestId('reregister-pin').element);
  });

  it('says to touch the key and cannot be closed while it waits, then can', async () => {
    await open(pinOnly);
    let fail: (text: string) => void = () => {};
    harness.backEnd.handle('reregister_key', () => new Promise((_, reject) => (fail = reject)));
    await byTestId('reregister-pin').setValue('1234');
    await submit();
    expect(byTestId('touch-prompt').text()).toBe('Touch your security key when it flashes...');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    expect([wrapper.emitted('close'), has('dialog-close-cross'), (byTestId('reregister-cancel').element as HTMLButtonElement).disabled]).toEqual([undefined, false, true]);
    fail('USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。');
    await flushPromises();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it('starts afresh on each opening and forgets the PIN when closed', async () => {
    await open(builtIn, otherModel);
    await byTestId('reregister-use-pin').trigger('click');
    await byTestId('reregister-pin').setValue('1234');
    await byTestId('reregister-mismatch').setValue(true);
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect([has('reregister-pin'), (byTestId('reregister-mismatch').element as HTMLInputElement).checked]).toEqual([false, false]);
    await byTestId('reregister-use-pin').trigger('click');
    expect((byTestId('reregister-pin').element as HTMLInputElement).value).toBe('');
  });

  it('shows texts of the record and the key as text', async () => {
    const hostile = recordWith({ id: 'x', nickname: '<img src=x onerror=alert(1)>', productName: '<b>p</b>', colorTag: 'url(x)' });
    await open({ ...pinOnly, productName: '<script>k</script>' }, hostile);
    expect(wrapper.find('img[src="x"], b, script').exists()).toBe(false);
    expect(byTestId('reregister-target').text()).toContain('<img src=x onerror=alert(1)>');
    expect(byTestId('reregister-connected').text()).toContain('<script>k</script>');
    expect(wrapper.find('[data-testid="reregister-target"] [style]').exists()).toBe(false);
  });
});
