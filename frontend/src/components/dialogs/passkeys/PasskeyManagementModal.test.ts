import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import type { DeviceInfo } from '../../../api/device-info';
import { keyDialogHarness, type KeyDialogHarness } from '../../../test-support/key-dialog-harness';
import { keyModel, passkeyWith, type KeyModel } from '../../../test-support/key-model';
import { copiedMarkMs } from './passkey-session';
import PasskeyManagementModal from './PasskeyManagementModal.vue';

let harness: KeyDialogHarness;
let wrapper: VueWrapper;
afterEach(() => harness.end());

const twoPasskeys = () => [
  passkeyWith({ credentialId: 'aa01', rpId: 'github.com', rpName: 'GitHub', userName: 'octocat', userDisplayName: 'The Octocat' }),
  passkeyWith({ credentialId: 'bb02', rpId: 'login.example.org', rpName: '', userName: '', userDisplayName: '' }),
];

async function openFor(key: KeyModel, info: Partial<DeviceInfo> = {}) {
  harness = await keyDialogHarness(key, info);
  wrapper = harness.mount(PasskeyManagementModal);
  await flushPromises();
}

const byTestId = (testId: string) => wrapper.find(`[data-testid="${testId}"]`);
const view = () => wrapper.find('[data-view]').attributes('data-view');
const cardTexts = (testId: string) => wrapper.findAll(`[data-testid="${testId}"]`).map((element) => element.text());

async function unlock(pin: string) {
  await byTestId('passkey-pin').setValue(pin);
  await byTestId('passkey-pin').trigger('keydown', { key: 'Enter' });
  await flushPromises();
}

describe('passkey dialog', () => {
  it.each([
    ['a key without credential management', 'unsupported', keyModel({ pin: '1234' }), { supportsCredMgmt: false }],
    ['a key without credential management or PIN', 'unsupported', keyModel(), { supportsCredMgmt: false }],
    ['a key without a PIN', 'pinNeeded', keyModel(), {}],
    ['a key with a PIN', 'pin', keyModel({ pin: '1234' }), {}],
  ])('shows %s the view %s', async (_case, shown, key, info) => {
    await openFor(key, info);
    expect(view()).toBe(shown);
  });

  it('puts the focus in the PIN field, and refuses an empty PIN without asking the key', async () => {
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    expect(document.activeElement).toBe(byTestId('passkey-pin').element);
    expect((byTestId('passkey-unlock').element as HTMLButtonElement).disabled).toBe(true);
    await unlock('');
    expect(byTestId('passkey-alert').text()).toBe('Enter Security Key PIN');
    expect(harness.commandNames()).not.toContain('list_passkeys');
    expect(view()).toBe('pin');
  });

  it('names the unsupported key by its product name', async () => {
    await openFor(keyModel(), { supportsCredMgmt: false, productName: '<b>Desk</b> Key' });
    expect(byTestId('passkey-unsupported').text()).toContain("The connected security key '<b>Desk</b> Key' does not support");
  });

  it('shows the PIN view while the key information has not arrived', async () => {
    harness = await keyDialogHarness(keyModel({ pin: '1234' }));
    harness.device.deviceInfo = null;
    wrapper = harness.mount(PasskeyManagementModal);
    expect(view()).toBe('pin');
  });

  it('closes first and then asks for the PIN dialog', async () => {
    await openFor(keyModel());
    await byTestId('passkey-set-pin').trigger('click');
    expect(Object.keys(wrapper.emitted())).toEqual(expect.arrayContaining(['close', 'open-pin-setup']));
    const order = Object.keys(wrapper.emitted()).filter((name) => ['close', 'open-pin-setup'].includes(name));
    expect(order).toEqual(['close', 'open-pin-setup']);
  });

  it('lists the passkeys with their counts once unlocked, as text', async () => {
    const key = keyModel({ pin: '1234', passkeys: [...twoPasskeys(), passkeyWith({ credentialId: 'cc03', rpName: '<img src=x onerror=alert(1)>' })] });
    await openFor(key);
    await unlock('1234');
    expect(view()).toBe('list');
    expect(wrapper.findAll('[data-testid="passkey-counts"] span').map((part) => part.text())).toEqual([
      'Passkey Storage Capacity:',
      'Stored: 3',
      'Available Slots: ~22',
    ]);
    expect(byTestId('passkey-badge').text()).toBe('Stored: 3');
    expect(cardTexts('passkey-rp')).toEqual(['GitHub', 'login.example.org', '<img src=x onerror=alert(1)>']);
    expect(cardTexts('passkey-user')).toEqual(['octocat (The Octocat)', '-', 'alice (Alice)']);
    expect(cardTexts('passkey-id')).toEqual(['ID: aa01', 'ID: bb02', 'ID: cc03']);
    expect(wrapper.find('img').exists()).toBe(false);
  });

  it('searches trimmed and lower-cased, and counts the whole list in its badge', async () => {
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    await unlock('1234');
    await byTestId('passkey-search').setValue('  OCTO  ');
    expect(cardTexts('passkey-rp')).toEqual(['GitHub']);
    expect(byTestId('passkey-badge').text()).toBe('Stored: 2');
    await byTestId('passkey-search').setValue('nothing like it');
    expect(byTestId('passkey-empty').text()).toBe('No passkeys found matching your search');
  });

  it('keeps the typed PIN after a wrong one, shows the mapped message and warns of the retries left', async () => {
    const key = keyModel({ pin: '1234', retries: 4, passkeys: twoPasskeys() });
    await openFor(key);
    expect(byTestId('passkey-retries').exists()).toBe(false);
    await unlock('9999');
    expect(view()).toBe('pin');
    expect(byTestId('passkey-alert').text()).toBe('Incorrect PIN. Please check your remaining retry attempts.');
    expect((byTestId('passkey-pin').element as HTMLInputElement).value).toBe('9999');
    expect(byTestId('passkey-retries').text()).toBe('Retries Left: 3');
    expect(harness.consoleError).toHaveBeenCalledWith('Failed to load passkeys:', expect.stringContaining('0x31'));
  });

  it('lists without counts when the count query fails, and says so only in the console', async () => {
    const consoleWarn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    harness.backEnd.handle('get_passkey_metadata', () => {
      throw 'パスキー情報の取得に失敗しました: 0x01 CTAP1_ERR_INVALID_COMMAND';
    });
    await unlock('1234');
    expect(cardTexts('passkey-rp')).toHaveLength(2);
    expect(byTestId('passkey-counts').exists()).toBe(false);
    expect(byTestId('passkey-badge').exists()).toBe(false);
    expect(byTestId('passkey-alert').text()).toBe('');
    expect(consoleWarn).toHaveBeenCalledWith('[Passkey] Optional metadata fetch skipped or unsupported:', expect.any(String));
  });

  it('deletes after confirmation with the PIN typed once, and reloads to an empty list', async () => {
    const key = keyModel({ pin: '1234', passkeys: [twoPasskeys()[1]!] });
    await openFor(key);
    await unlock('1234');
    await byTestId('passkey-delete').trigger('click');
    await flushPromises();
    expect(byTestId('passkey-confirm').text()).toContain("Delete passkey for 'user' at 'login.example.org'?");
    expect(document.activeElement).toBe(byTestId('passkey-confirm-cancel').element);
    await byTestId('passkey-confirm-delete').trigger('click');
    await flushPromises();
    expect(harness.backEnd.calls.find((call) => call.cmd === 'delete_passkey')?.args).toEqual({ credentialId: 'bb02', pin: '1234' });
    expect(byTestId('passkey-empty').text()).toBe('No passkeys stored on this security key');
    expect(byTestId('passkey-confirm').exists()).toBe(false);
  });

  it('keeps the confirmation open with the error above the list when a deletion fails', async () => {
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    await unlock('1234');
    harness.backEnd.handle('delete_passkey', () => {
      throw 'パスキーの削除に失敗しました: 0x30 CTAP2_ERR_NOT_ALLOWED';
    });
    await byTestId('passkey-delete').trigger('click');
    await byTestId('passkey-confirm-delete').trigger('click');
    await flushPromises();
    expect(byTestId('passkey-confirm').exists()).toBe(true);
    expect(byTestId('passkey-alert').text()).toContain('Operation not allowed by the security key');
    expect(cardTexts('passkey-rp')).toHaveLength(2);
    expect(harness.consoleError).toHaveBeenCalledWith('Failed to delete passkey:', expect.stringContaining('0x30'));
  });

  it('asks to confirm one passkey at a time, and cancelling deletes nothing', async () => {
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    await unlock('1234');
    const deleteButtons = wrapper.findAll('[data-testid="passkey-delete"]');
    const confirming = () =>
      wrapper.findAll('[data-testid="passkey-card"]').filter((card) => card.find('[data-testid="passkey-confirm"]').exists());
    await deleteButtons[0]!.trigger('click');
    await deleteButtons[1]!.trigger('click');
    expect(confirming().map((card) => card.attributes('data-credential-id'))).toEqual(['bb02']);
    await byTestId('passkey-confirm-cancel').trigger('click');
    expect(confirming()).toEqual([]);
    expect(harness.commandNames()).not.toContain('delete_passkey');
  });

  it('reloads with the PIN typed once, shows it is loading, and closes at any time', async () => {
    const key = keyModel({ pin: '1234', passkeys: twoPasskeys() });
    await openFor(key);
    await unlock('1234');
    let answer: (value: unknown) => void = () => {};
    harness.backEnd.handle('list_passkeys', () => new Promise((resolve) => (answer = resolve)));
    await byTestId('passkey-reload').trigger('click');
    await flushPromises();
    expect(harness.backEnd.calls.filter((call) => call.cmd === 'list_passkeys').at(-1)?.args).toEqual({ pin: '1234' });
    expect((byTestId('passkey-reload').element as HTMLButtonElement).disabled).toBe(true);
    expect(byTestId('passkey-loading').text()).toBe('Loading...');
    await byTestId('dialog-close-cross').trigger('click');
    await byTestId('passkey-close').trigger('click');
    expect(wrapper.emitted('close')).toHaveLength(2);
    answer([twoPasskeys()[0]]);
    await flushPromises();
    expect(cardTexts('passkey-rp')).toEqual(['GitHub']);
  });

  it('drops a list that arrives for an earlier opening', async () => {
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    let answer: (value: unknown) => void = () => {};
    harness.backEnd.handle('list_passkeys', () => new Promise((resolve) => (answer = resolve)));
    await unlock('1234');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    answer(twoPasskeys());
    await flushPromises();
    expect(view()).toBe('pin');
    expect((byTestId('passkey-unlock').element as HTMLButtonElement).textContent?.trim()).toBe('Unlock & Load Passkeys');
  });

  it('marks an id copied for two seconds', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    await unlock('1234');
    vi.useFakeTimers();
    await wrapper.findAll('[data-testid="passkey-copy"]')[1]!.trigger('click');
    await flushPromises();
    expect(writeText).toHaveBeenCalledWith('bb02');
    expect(cardTexts('passkey-copy')).toEqual(['Copy', 'Copied']);
    vi.advanceTimersByTime(copiedMarkMs);
    await flushPromises();
    expect(cardTexts('passkey-copy')).toEqual(['Copy', 'Copy']);
  });

  it('forgets the PIN and the list when it opens again', async () => {
    await openFor(keyModel({ pin: '1234', passkeys: twoPasskeys() }));
    await unlock('1234');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect(view()).toBe('pin');
    expect((byTestId('passkey-pin').element as HTMLInputElement).value).toBe('');
  });
});
