import { afterEach, describe, expect, it } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import type { DeviceInfo } from '../../../api/device-info';
import { keyDialogHarness, type KeyDialogHarness } from '../../../test-support/key-dialog-harness';
import { keyModel, type KeyModel } from '../../../test-support/key-model';
import AuthenticatorConfigModal from './AuthenticatorConfigModal.vue';

let harness: KeyDialogHarness;
let wrapper: VueWrapper;
afterEach(() => harness.end());

async function openFor(key: KeyModel, info: Partial<DeviceInfo> = {}) {
  harness = await keyDialogHarness(key, info);
  wrapper = harness.mount(AuthenticatorConfigModal);
  await flushPromises();
}

const byTestId = (testId: string) => wrapper.find(`[data-testid="${testId}"]`);
const isDisabled = (testId: string) => (byTestId(testId).element as HTMLButtonElement).disabled;
const proposal = () => Number((byTestId('config-min-number').element as HTMLInputElement).value);
const sent = (command: string) => harness.backEnd.calls.filter((call) => call.cmd === command).map((call) => call.args);

async function submit(testId: string) {
  await byTestId(testId).trigger('submit');
  await flushPromises();
}

describe('option dialog: minimum PIN length', () => {
  it.each([
    [4, 6, false, ['5', '5']],
    [6, 7, false, ['7', '7']],
    [62, 63, false, ['63', '63']],
    [63, 63, true, ['63', '64']],
  ])('a key with minimum %i is proposed %i, submit disabled: %s', async (minimum, proposed, disabled, lowest) => {
    await openFor(keyModel({ pin: '1234', minPinLength: minimum }));
    expect(proposal()).toBe(proposed);
    expect([byTestId('config-min-range').attributes('min'), byTestId('config-min-number').attributes('min')]).toEqual(lowest);
    await byTestId('config-min-pin').setValue('1234');
    expect(isDisabled('config-min-submit')).toBe(disabled);
  });

  it('keeps a proposal that is still above a minimum raised elsewhere', async () => {
    const key = keyModel({ pin: '1234' });
    await openFor(key);
    await byTestId('config-min-number').setValue('12');
    key.minPinLength = 8;
    await harness.device.fetchDeviceInfo();
    await flushPromises();
    expect(byTestId('config-current-min').text()).toBe('8 characters');
    expect(proposal()).toBe(12);
  });

  it('proposes 6 for a key that does not report its minimum', async () => {
    await openFor(keyModel({ pin: '1234' }), { minPinLength: null });
    expect(proposal()).toBe(6);
  });

  it('raises the minimum with the PIN, then proposes one more than the new minimum', async () => {
    const key = keyModel({ pin: '1234' });
    await openFor(key);
    await byTestId('config-min-number').setValue('8');
    await byTestId('config-min-pin').setValue('1234');
    await submit('config-min-submit');
    expect(sent('set_min_pin_length')).toEqual([{ pin: '1234', minLength: 8 }]);
    expect(byTestId('config-alert').text()).toBe('Successfully set minimum PIN length to 8 characters.');
    expect(byTestId('config-current-min').text()).toBe('8 characters');
    expect(proposal()).toBe(9);
    expect((byTestId('config-min-pin').element as HTMLInputElement).value).toBe('');
  });

  it('raises the minimum of a key without a PIN without asking for one', async () => {
    const key = keyModel();
    await openFor(key);
    expect(byTestId('config-min-pin').exists()).toBe(false);
    expect(byTestId('config-min-no-pin').text()).toContain('only PINs of 6 or more characters');
    await submit('config-min-submit');
    expect(sent('set_min_pin_length')).toEqual([{ pin: null, minLength: 6 }]);
    expect(key.minPinLength).toBe(6);
  });

  it('refuses a proposal not above the current minimum, entered with Enter, without asking the key', async () => {
    await openFor(keyModel({ pin: '1234', minPinLength: 8 }));
    await byTestId('config-min-pin').setValue('1234');
    await byTestId('config-min-number').setValue('8');
    expect(isDisabled('config-min-submit')).toBe(true);
    await byTestId('config-min-number').trigger('keydown', { key: 'Enter' });
    await flushPromises();
    expect(byTestId('config-alert').text()).toBe('New minimum length must be greater than current minimum (8 characters).');
    expect(sent('set_min_pin_length')).toEqual([]);
  });

});

describe('option dialog: every tab', () => {
  it.each([
    ['minPinLength', 'config-min', 'setMinPinLength failed:'],
    ['forceChangePin', 'config-force', 'forceChangePin failed:'],
    ['alwaysUv', 'config-uv', 'toggleAlwaysUv failed:'],
  ])('the %s tab shows a wrong PIN mapped, logs it and shows the retries read again', async (tab, prefix, logLine) => {
    const key = keyModel({ pin: '1234', retries: 5 });
    await openFor(key);
    await byTestId(`config-tab-button-${tab}`).trigger('click');
    await byTestId(`${prefix}-pin`).setValue('0000');
    await submit(`${prefix}-submit`);
    expect(byTestId('config-alert').text()).toBe('Incorrect PIN. Please check your remaining retry attempts.');
    expect(harness.consoleError).toHaveBeenCalledWith(logLine, expect.stringContaining('0x31'));
    expect(harness.device.deviceInfo?.pinRetries).toBe(4);
    expect((byTestId(`${prefix}-pin`).element as HTMLInputElement).value).toBe('0000');
  });

  // Sent through the form itself: Enter and a disabled button never get this far.
  it.each([
    ['minPinLength', 'a key with a PIN and none typed', keyModel({ pin: '1234' }), {}, 'PIN input is required for this operation.'],
    ['forceChangePin', 'a key with a PIN and none typed', keyModel({ pin: '1234' }), {}, 'PIN input is required for this operation.'],
    ['forceChangePin', 'a short new PIN', keyModel(), { 'config-force-new-pin': '12' }, 'Use 4 or more characters.'],
    ['forceChangePin', 'a new PIN over 63 bytes', keyModel(), { 'config-force-new-pin': 'あ'.repeat(22) }, 'The PIN is too long.'],
    [
      'forceChangePin',
      'a differing confirmation',
      keyModel(),
      { 'config-force-new-pin': '123456', 'config-force-confirm-pin': '1234567' },
      'The two entries do not match.',
    ],
    ['forceChangePin', 'nothing typed on a key without a PIN', keyModel(), {}, ''],
    ['alwaysUv', 'a key with a PIN and none typed', keyModel({ pin: '1234' }), {}, 'PIN input is required for this operation.'],
    ['alwaysUv', 'a key without a PIN', keyModel(), {}, 'PIN input is required for this operation.'],
  ])('the %s tab refuses %s without asking the key', async (tab, _case, key, typed, message) => {
    await openFor(key);
    await byTestId(`config-tab-button-${tab}`).trigger('click');
    for (const [testId, value] of Object.entries(typed)) await byTestId(testId).setValue(value);
    await wrapper.get(`[data-testid="config-tab-${tab}"] form`).trigger('submit');
    await flushPromises();
    expect(byTestId('config-alert').text()).toBe(message);
    const changes = ['set_pin', 'set_min_pin_length', 'force_change_pin', 'toggle_always_uv'];
    expect(harness.commandNames().filter((name) => changes.includes(name))).toEqual([]);
  });
});

describe('option dialog: forced PIN change', () => {
  async function openForceTab(key: KeyModel, info: Partial<DeviceInfo> = {}) {
    await openFor(key, info);
    await byTestId('config-tab-button-forceChangePin').trigger('click');
  }

  it('forces the change with the current PIN and shows the pending state read back', async () => {
    const key = keyModel({ pin: '1234' });
    await openForceTab(key);
    expect(byTestId('config-force-status').attributes('data-tone')).toBe('normal');
    await byTestId('config-force-pin').setValue('1234');
    await submit('config-force-submit');
    expect(key.forcePinChange).toBe(true);
    expect(byTestId('config-alert').text()).toBe('Successfully set flag to force PIN change.');
    expect(byTestId('config-force-status').text()).toBe('PIN Change Required');
    expect(byTestId('config-force-status').attributes('data-tone')).toBe('warning');
    expect(byTestId('config-force-active-notice').exists()).toBe(true);
    expect(isDisabled('config-force-submit')).toBe(true);
  });

  it('sets the typed PIN on a key without one, then forces its change', async () => {
    const key = keyModel({ minPinLength: 6 });
    await openForceTab(key);
    await byTestId('config-force-new-pin').setValue('12345');
    expect(byTestId('config-force-rule').text()).toBe('Use 6 or more characters.');
    expect(isDisabled('config-force-submit')).toBe(true);
    await byTestId('config-force-new-pin').setValue('135790');
    await byTestId('config-force-confirm-pin').setValue('135790');
    await submit('config-force-submit');
    expect(harness.commandNames().filter((name) => ['set_pin', 'force_change_pin'].includes(name))).toEqual(['set_pin', 'force_change_pin']);
    expect(key).toMatchObject({ pin: '135790', forcePinChange: true });
    expect(byTestId('config-alert').text()).toBe('Set the PIN and the flag to force a PIN change.');
  });

  it('reports a PIN set but not forced, and then asks for that PIN as the current one', async () => {
    const key = keyModel();
    await openForceTab(key);
    harness.backEnd.handle('force_change_pin', () => {
      throw '次回PIN変更の強制設定に失敗しました: 0x01 CTAP1_ERR_INVALID_COMMAND';
    });
    await byTestId('config-force-new-pin').setValue('2468');
    await byTestId('config-force-confirm-pin').setValue('2468');
    await submit('config-force-submit');
    expect(key.pin).toBe('2468');
    expect(byTestId('config-alert').text()).toBe(
      'The PIN was set, but forcing a PIN change failed. Enter the PIN you set and try again.',
    );
    expect(byTestId('config-force-new-pin').exists()).toBe(false);
    expect(byTestId('config-force-pin').exists()).toBe(true);
  });
});

describe('option dialog: always-UV', () => {
  it('toggles always-UV on and off again with the PIN', async () => {
    const key = keyModel({ pin: '1234' });
    await openFor(key);
    await byTestId('config-tab-button-alwaysUv').trigger('click');
    const badge = () => [byTestId('config-uv-status').text(), byTestId('config-uv-status').attributes('data-tone')];
    const badges = [badge()];
    for (let round = 0; round < 2; round++) {
      await byTestId('config-uv-pin').setValue('1234');
      await submit('config-uv-submit');
      badges.push(badge());
    }
    expect(badges).toEqual([
      ['Disabled (Relying Party Request)', 'neutral'],
      ['Enabled (Always Enforced)', 'positive'],
      ['Disabled (Relying Party Request)', 'neutral'],
    ]);
    expect(byTestId('config-alert').text()).toBe('Successfully updated Always UV setting.');
  });

  it('sends a key without a PIN to the PIN dialog and cannot submit', async () => {
    await openFor(keyModel());
    await byTestId('config-tab-button-alwaysUv').trigger('click');
    expect(byTestId('config-uv-pin').exists()).toBe(false);
    expect(isDisabled('config-uv-submit')).toBe(true);
    await byTestId('config-open-pin-setup').trigger('click');
    expect(wrapper.emitted('open-pin-setup')).toHaveLength(1);
    expect(wrapper.emitted('close')).toBeUndefined();
  });
});

describe('option dialog as a whole', () => {
  it.each([
    [{ supportsAuthnrCfg: false, supportsSetMinPinLength: false }, false],
    [{ supportsAuthnrCfg: false, supportsSetMinPinLength: true }, true],
    [{ supportsAuthnrCfg: true, supportsSetMinPinLength: false }, true],
  ])('a key with %j gets the three tabs: %s', async (info, tabs) => {
    await openFor(keyModel({ pin: '1234' }), info);
    expect(wrapper.findAll('[role="tab"]').map((tab) => tab.text())).toEqual(tabs ? ['Minimum', 'Force', 'Always'] : []);
    expect(byTestId('config-unsupported').exists()).toBe(!tabs);
  });

  it('keeps its close button disabled while a change runs, and its close cross and Escape working', async () => {
    let answer: (value: unknown) => void = () => {};
    await openFor(keyModel({ pin: '1234' }));
    harness.backEnd.handle('set_min_pin_length', () => new Promise((resolve) => (answer = resolve)));
    await byTestId('config-min-pin').setValue('1234');
    await byTestId('config-min-submit').trigger('submit');
    await flushPromises();
    expect(isDisabled('config-close')).toBe(true);
    expect(byTestId('config-min-submit').text()).toBe('Applying...');
    await byTestId('dialog-close-cross').trigger('click');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(wrapper.emitted('close')).toHaveLength(2);
    answer(null);
    await flushPromises();
    expect(isDisabled('config-close')).toBe(false);
  });

  it('starts each opening on the first tab with its fields empty, no message and a fresh proposal', async () => {
    await openFor(keyModel({ pin: '1234' }));
    await byTestId('config-min-number').setValue('20');
    await byTestId('config-tab-button-alwaysUv').trigger('click');
    await byTestId('config-uv-pin').setValue('0000');
    await submit('config-uv-submit');
    await byTestId('config-uv-pin').setValue('1234');
    expect(byTestId('config-alert').text()).not.toBe('');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect(byTestId('config-tab-button-minPinLength').attributes('aria-selected')).toBe('true');
    expect((byTestId('config-uv-pin').element as HTMLInputElement).value).toBe('');
    expect(byTestId('config-alert').text()).toBe('');
    expect(proposal()).toBe(6);
  });
});
