import { afterEach, describe, expect, it } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import type { DeviceInfo } from '../../../api/device-info';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { memoLimit, nicknameLimit, tagsTextLimit } from '../../../api/limits';
import { translate } from '../../../i18n';
import { ledgerHarness, type LedgerHarness } from '../../../test-support/ledger-dialog-harness';
import { assetTemplate, recordWith } from '../../../test-support/ledger-fixtures';
import { focusableElements } from '../focus-trap';
import KeyRegisterModal from './KeyRegisterModal.vue';

const pinOnly: Partial<DeviceInfo> = { hasPin: true, supportsUserVerification: false, productName: 'YubiKey 5 NFC' };
const builtIn: Partial<DeviceInfo> = { hasPin: true, supportsUserVerification: true, supportsBio: true };
const u2f: Partial<DeviceInfo> = { protocol: 'u2f', supportsCtap2: false, versions: ['U2F_V2'], aaguid: '', hasPin: false };
const noPin: Partial<DeviceInfo> = { hasPin: false };
const saved = recordWith({ id: 'new', nickname: 'Desk', colorTag: '#3B82F6', memo: 'Room 4', tags: ['office', 'spare'] });

let harness: LedgerHarness;
let wrapper: VueWrapper;
afterEach(() => harness.end());

async function open(info: Partial<DeviceInfo>, props: Partial<{ isEditMode: boolean; targetRecord: RegisteredKeyRecord | null }> = {}) {
  harness = await ledgerHarness(info, { records: [saved], template: assetTemplate });
  wrapper = harness.mount(KeyRegisterModal, { isOpen: true, isEditMode: false, targetRecord: null, ...props });
  await flushPromises();
}

const byTestId = (testId: string) => wrapper.find(`[data-testid="${testId}"]`);
const has = (testId: string) => byTestId(testId).exists();
const value = (selector: string) => (wrapper.find(selector).element as HTMLInputElement).value;
const submitButton = () => byTestId('register-submit').element as HTMLButtonElement;
const registerCalls = () => harness.backEnd.calls.filter((call) => call.cmd === 'register_key');

async function fill(fields: Record<string, string>) {
  for (const [selector, text] of Object.entries(fields)) await wrapper.find(selector).setValue(text);
}

async function submit() {
  await wrapper.find('form').trigger('submit');
  await flushPromises();
}

describe('register dialog', () => {
  it.each<[string, Partial<DeviceInfo>, boolean, boolean, string, boolean]>([
    ['a key with a PIN only', pinOnly, true, false, 'pin', false],
    ['a key with built-in verification', builtIn, false, true, 'builtIn', false],
    ['a U2F key', u2f, false, false, 'u2f', false],
    ['a key without PIN', noPin, false, false, 'pinNotSet', true],
  ])('opens for %s with its PIN field, toggle, verification box and submit button', async (_, info, pinField, toggle, box, disabled) => {
    await open(info);
    expect([has('register-pin'), has('register-pin-toggle'), byTestId('register-verification').attributes('data-kind')]).toEqual([pinField, toggle, box]);
    expect([submitButton().disabled, has('register-zero-slot'), has('register-reregister-hint')]).toEqual([disabled, true, true]);
    expect(wrapper.find('h2').text()).toBe('Register Key');
  });

  it('starts from the key name, the first colour and the template defaults, with the nickname focused', async () => {
    await open(pinOnly);
    expect([value('[data-testid="register-nickname"]'), value('[data-testid="register-memo"]'), value('[data-testid="register-tags"]')]).toEqual([
      'YubiKey 5 NFC',
      '',
      '',
    ]);
    expect(byTestId('register-header-colour').attributes('style')).toBe('background-color: #10B981;');
    expect([value('#cf-asset'), (wrapper.find('#cf-spare').element as HTMLInputElement).checked, wrapper.find('#cf-old').exists()]).toEqual(['', true, false]);
    expect(document.activeElement).toBe(byTestId('register-nickname').element);
  });

  it('calls a key without a name "FIDO Key"', async () => {
    await open({ ...pinOnly, productName: '' });
    expect(value('[data-testid="register-nickname"]')).toBe('FIDO Key');
  });

  it('edits a record from its own values, without verification or PIN', async () => {
    const record = recordWith({ id: 'r1', nickname: 'Spare', colorTag: '#EC4899', memo: 'Drawer', tags: ['a', 'b c'], customFields: { asset: 'A-9', spare: false } });
    await open(pinOnly, { isEditMode: true, targetRecord: record });
    expect(wrapper.find('h2').text()).toBe('Edit Key Details');
    expect([value('[data-testid="register-nickname"]'), value('[data-testid="register-memo"]'), value('[data-testid="register-tags"]'), value('#cf-asset')]).toEqual([
      'Spare',
      'Drawer',
      'a, b c',
      'A-9',
    ]);
    expect((wrapper.find('#cf-spare').element as HTMLInputElement).checked).toBe(false);
    expect([has('register-verification'), has('register-pin'), has('register-zero-slot'), has('register-reregister-hint')]).toEqual([false, false, false, false]);
  });

  it.each<[string, Record<string, string>, () => string, string | null]>([
    ['a blank nickname', { '[data-testid="register-nickname"]': ' \u3000 ', '#cf-asset': 'A-1', '[data-testid="register-pin"]': '1' }, () => 'Please enter a nickname', null],
    ['a required custom field left blank', { '#cf-asset': ' ' }, () => translate('ledgerTemplate.errors.required', { label: 'Asset' }), null],
    ['a blank PIN', { '#cf-asset': 'A-1', '[data-testid="register-pin"]': ' ' }, () => 'Please enter your PIN', 'register-pin'],
  ])('refuses %s before asking the key', async (_, typed, message, focused) => {
    await open(pinOnly);
    await fill(typed);
    await submit();
    expect(byTestId('register-alert').text()).toBe(message());
    expect(registerCalls()).toEqual([]);
    if (focused) expect(document.activeElement).toBe(byTestId(focused).element);
  });

  it('registers with the details trimmed, the PIN as typed and the custom values, waiting for the touch', async () => {
    await open(pinOnly);
    let answer: (value: unknown) => void = () => {};
    harness.backEnd.handle('register_key', () => new Promise((resolve) => (answer = resolve)));
    await fill({
      '[data-testid="register-nickname"]': '  Desk ',
      '[data-testid="register-memo"]': '\u3000Room 4\n',
      '[data-testid="register-tags"]': 'office, , spare ',
      '[data-testid="register-pin"]': ' 12 34 ',
      '#cf-asset': 'A-1',
      '#cf-count': '12',
    });
    await wrapper.find('[data-color="#3B82F6"]').trigger('click');
    await submit();
    expect(registerCalls().map((call) => call.args)).toEqual([
      {
        nickname: 'Desk',
        colorTag: '#3B82F6',
        memo: 'Room 4',
        tags: ['office', 'spare'],
        pin: ' 12 34 ',
        customFields: { asset: 'A-1', count: 12, spare: true },
        allowTouchOnly: false,
      },
    ]);
    expect(byTestId('touch-prompt').text()).toBe('Waiting for your security key...Once the PIN is checked, touch the button on your key.');
    expect([submitButton().disabled, (byTestId('register-cancel').element as HTMLButtonElement).disabled]).toEqual([true, true]);

    answer({ record: saved, isAlreadyRegistered: false });
    await flushPromises();
    expect(wrapper.find('h2').text()).toBe('Key Registered');
    expect(byTestId('register-success').text()).toBe('The key has been added to the ledger.DeskRoom 4 #office #spare');
    expect(harness.keyStore.currentKeyRecord).toEqual(saved);
    expect(document.activeElement).toBe(byTestId('register-success-close').element);
  });

  it('holds the nickname, memo and tags to the limits of the back end, counted in code points', async () => {
    await open(pinOnly);
    await fill({
      '[data-testid="register-nickname"]': '\u{1F511}'.repeat(nicknameLimit + 1),
      '[data-testid="register-memo"]': 'm'.repeat(memoLimit + 5),
      '[data-testid="register-tags"]': 't,'.repeat(tagsTextLimit),
    });
    const codePoints = (selector: string) => [...value(`[data-testid="${selector}"]`)].length;
    expect([codePoints('register-nickname'), codePoints('register-memo'), codePoints('register-tags')]).toEqual([
      nicknameLimit,
      memoLimit,
      tagsTextLimit,
    ]);
  });

  it('closes and lets the frame tell when the key is already registered', async () => {
    await open(builtIn);
    harness.backEnd.handle('register_key', () => ({ record: { ...saved, nickname: 'Old desk' }, isAlreadyRegistered: true }));
    await fill({ '#cf-asset': 'A-1' });
    await submit();
    expect(registerCalls()[0]?.args).toMatchObject({ pin: null });
    expect(wrapper.emitted('close')).toHaveLength(1);
    expect(harness.keyStore.alreadyRegisteredNotice).toEqual({ nickname: 'Old desk' });
  });

  it('shows the PIN field with a warning when the key asks for its PIN', async () => {
    await open(builtIn);
    harness.backEnd.handle('register_key', () => {
      throw 'PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。';
    });
    await fill({ '#cf-asset': 'A-1' });
    await submit();
    expect(byTestId('register-alert').text()).toBe('This key asks for its PIN. Enter the PIN and register again.');
    expect([has('register-pin'), byTestId('register-verification').attributes('data-kind')]).toEqual([true, 'pin']);
    expect(document.activeElement).toBe(byTestId('register-pin').element);
    expect(harness.keyStore.error).toBe('PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。');
  });

  it.each([
    ['PIN_INVALID: PINが正しくありません。', 'Incorrect PIN. Please check your remaining retry attempts.'],
    ['このセキュリティキーは既にキー管理に登録されています。', 'このセキュリティキーは既にキー管理に登録されています。'],
  ])('shows the failure %j as %j and keeps the form', async (failure, shown) => {
    await open(pinOnly);
    harness.backEnd.handle('register_key', () => {
      throw failure;
    });
    await fill({ '#cf-asset': 'A-1', '[data-testid="register-pin"]': '1234' });
    await submit();
    expect([byTestId('register-alert').text(), value('[data-testid="register-pin"]'), has('touch-prompt')]).toEqual([shown, '1234', false]);
  });

  it('switches a key with built-in verification to its PIN and back, forgetting the PIN', async () => {
    await open(builtIn);
    await byTestId('register-pin-toggle').trigger('click');
    await flushPromises();
    expect(document.activeElement).toBe(byTestId('register-pin').element);
    await fill({ '[data-testid="register-pin"]': '9999' });
    await byTestId('register-pin-visibility').trigger('click');
    expect([byTestId('register-pin').attributes('type'), byTestId('register-pin-visibility').text()]).toEqual(['text', '隠す']);
    await byTestId('register-pin-toggle').trigger('click');
    await byTestId('register-pin-toggle').trigger('click');
    expect(value('[data-testid="register-pin"]')).toBe('');
  });

  it('saves an edit under the record id and shows it saved', async () => {
    const record = recordWith({ id: 'r1', nickname: 'Spare', tags: ['x'], customFields: { asset: 'A-9', legacy: 'kept' } });
    await open(noPin, { isEditMode: true, targetRecord: record });
    harness.backEnd.handle('update_key_memo', () => ({ ...record, nickname: 'Spare 2' }));
    await fill({ '[data-testid="register-nickname"]': 'Spare 2 ' });
    await submit();
    expect(harness.backEnd.calls.find((call) => call.cmd === 'update_key_memo')?.args).toEqual({
      id: 'r1',
      nickname: 'Spare 2',
      colorTag: '#10B981',
      memo: '',
      tags: ['x'],
      customFields: { asset: 'A-9', spare: false },
    });
    expect(wrapper.find('h2').text()).toBe('Changes Saved');
    expect(has('register-success')).toBe(true);
  });

  it('closes on Escape and with Cancel, but not while the key is asked', async () => {
    await open(pinOnly);
    harness.backEnd.handle('register_key', () => new Promise(() => {}));
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    await byTestId('register-cancel').trigger('click');
    expect(wrapper.emitted('close')).toHaveLength(2);
    await fill({ '#cf-asset': 'A-1', '[data-testid="register-pin"]': '1234' });
    await submit();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    expect([wrapper.emitted('close'), has('dialog-close-cross')]).toEqual([[[], []], false]);
  });

  it('moves Enter in the nickname to the blank PIN, and submits with Enter once all is filled', async () => {
    await open(pinOnly);
    harness.backEnd.handle('register_key', () => ({ record: saved, isAlreadyRegistered: false }));
    await fill({ '#cf-asset': 'A-1' });
    await byTestId('register-nickname').trigger('keydown', { key: 'Enter' });
    expect([document.activeElement, registerCalls()]).toEqual([byTestId('register-pin').element, []]);
    await fill({ '[data-testid="register-pin"]': '1234' });
    await byTestId('register-pin').trigger('keydown', { key: 'Enter' });
    await flushPromises();
    expect(registerCalls()).toHaveLength(1);
  });

  it('takes the keyboard through the form in reading order', async () => {
    await open(builtIn);
    await byTestId('register-pin-toggle').trigger('click');
    await flushPromises();
    const order = focusableElements(wrapper.find('[role="dialog"]').element as HTMLElement).map((element) => element.dataset.testid ?? element.id);
    expect(order).toEqual([
      'dialog-close-cross',
      'register-pin-toggle',
      'register-nickname',
      'register-pin-visibility',
      'register-pin',
      ...Array(8).fill('register-color'),
      'register-memo',
      'register-tags',
      'cf-asset',
      'cf-count',
      'cf-spare',
      'register-cancel',
      'register-submit',
    ]);
  });

  it('shows texts of the key and the record as text', async () => {
    const record = recordWith({ id: 'r1', nickname: '<img src=x onerror=alert(1)>', colorTag: 'red;background:url(x)', memo: '<b>m</b>', tags: ['<i>t</i>'], customFields: { asset: 'A' } });
    await open({ ...pinOnly, productName: '<script>x</script>' }, { isEditMode: true, targetRecord: record });
    harness.backEnd.handle('update_key_memo', () => record);
    await submit();
    expect(wrapper.find('img[src="x"], b, i, script').exists()).toBe(false);
    expect(byTestId('register-success-nickname').text()).toBe('<img src=x onerror=alert(1)>');
    expect(byTestId('register-header-colour').attributes('style')).toBeUndefined();
  });
});
