import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import { useKeyStore } from '../../../stores/keyStore';
import { statusWith } from '../../../test-support/device-fixtures';
import { keyDialogHarness, type KeyDialogHarness } from '../../../test-support/key-dialog-harness';
import { keyModel } from '../../../test-support/key-model';
import DeviceResetModal from './DeviceResetModal.vue';

const mismatch = 'AAGUID が一致しません。\n別のキーが挿入された可能性があります。安全のため初期化を中止しました。';

describe('DeviceResetModal', () => {
  let harness: KeyDialogHarness;
  let wrapper: VueWrapper;
  // The wizard command, held open until the test settles it.
  let settleWizard: { resolve: (value: null) => void; reject: (text: string) => void };

  beforeEach(async () => {
    harness = await keyDialogHarness(keyModel({ pin: '1234' }));
    harness.backEnd
      .handle('start_reset_wizard', () => new Promise((resolve, reject) => (settleWizard = { resolve, reject })))
      .handle('cancel_reset', () => null);
  });
  afterEach(() => harness.end());

  async function opened(keys = ['a']) {
    harness.backEnd.emit('device-status-changed', statusWith(keys));
    wrapper = harness.mount(DeviceResetModal);
    await flushPromises();
    return wrapper;
  }

  const byTestId = (id: string) => wrapper.find(`[data-testid="${id}"]`);
  const disabled = (id: string) => byTestId(id).attributes('disabled') !== undefined;

  async function consentAndStart() {
    await byTestId('reset-consent').setValue(true);
    await byTestId('reset-start').trigger('click');
    await flushPromises();
  }

  it.each([
    [['a'], false, true],
    [['a'], true, false],
    [['a', 'b'], true, true],
  ])('with the keys %j and consent %s the start is disabled: %s', async (keys, consent, startDisabled) => {
    await opened(keys);
    await byTestId('reset-consent').setValue(consent);
    expect(disabled('reset-start')).toBe(startDisabled);
    expect(byTestId('reset-multiple-keys').exists()).toBe(keys.length > 1);
  });

  it('warns with the count of keys connected', async () => {
    await opened(['a', 'b']);
    expect(byTestId('reset-multiple-keys').text()).toBe(
      '2 security keys are currently connected. To avoid resetting the wrong key, remove every key except the one you want to reset before starting.',
    );
  });

  it('goes through unplug, insert and touch to the end, and remembers the reset key', async () => {
    await opened();
    useKeyStore().currentKeyRecord = { id: 'record-7' } as never;
    await consentAndStart();
    expect(wrapper.find('[data-step]').attributes('data-step')).toBe('waitingForUnplug');
    expect(byTestId('dialog-close-cross').exists()).toBe(false);
    expect(wrapper.findAll('footer button').map((button) => button.attributes('data-testid'))).toEqual(['reset-abort']);
    harness.backEnd.emit('reset-progress', { step: 'waitingForInsert', message: '', targetDeviceName: '<b>Soft Key</b>' });
    await flushPromises();
    expect(byTestId('reset-target-name').text()).toBe('<b>Soft Key</b>');
    harness.backEnd.emit('reset-progress', { step: 'waitingForTouch', message: '', targetDeviceName: null });
    await flushPromises();
    expect(byTestId('reset-step-indicator').findAll('[data-state]').map((badge) => badge.attributes('data-state'))).toEqual([
      'done',
      'done',
      'current',
      'pending',
    ]);
    settleWizard.resolve(null);
    await flushPromises();
    expect(byTestId('reset-success').exists()).toBe(true);
    expect(useKeyStore().resetRecordId).toBe('record-7');
    await byTestId('reset-close').trigger('click');
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it('shows the failure as text with its line breaks, and retries only once the command has returned', async () => {
    await opened();
    await consentAndStart();
    harness.backEnd.emit('reset-progress', { step: 'error', message: mismatch, targetDeviceName: null });
    await flushPromises();
    expect(byTestId('reset-error-text').element.textContent).toBe(mismatch);
    expect(disabled('reset-retry')).toBe(true);
    settleWizard.reject(mismatch);
    await flushPromises();
    expect(disabled('reset-retry')).toBe(false);
    await byTestId('reset-retry').trigger('click');
    await flushPromises();
    expect(harness.commandNames().filter((name) => name === 'start_reset_wizard')).toHaveLength(2);
    expect(wrapper.find('[data-step]').attributes('data-step')).toBe('waitingForUnplug');
  });

  it('after a cancel keeps the start disabled until the cancelled command has returned', async () => {
    await opened();
    await consentAndStart();
    await byTestId('reset-abort').trigger('click');
    await flushPromises();
    expect(harness.commandNames()).toContain('cancel_reset');
    expect(byTestId('reset-intro').exists()).toBe(true);
    expect(disabled('reset-start')).toBe(true);
    settleWizard.reject('初期化操作がキャンセルされました。');
    await flushPromises();
    expect(byTestId('reset-intro').exists()).toBe(true);
    expect(disabled('reset-start')).toBe(false);
  });

  it('keeps the focus on the dialog as its steps replace each other', async () => {
    await opened();
    expect(document.activeElement).toBe(byTestId('reset-consent').element);
    await consentAndStart();
    expect(document.activeElement).toBe(byTestId('reset-abort').element);
    await byTestId('reset-abort').trigger('click');
    await flushPromises();
    expect(document.activeElement).toBe(byTestId('reset-consent').element);
  });

  it('takes Escape as its close button, but not while a wizard runs', async () => {
    await opened();
    await consentAndStart();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(wrapper.emitted('close')).toBeUndefined();
    settleWizard.reject('タイムアウトしました（キーの取り外しが検知されませんでした）。');
    await flushPromises();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(wrapper.emitted('close')).toHaveLength(1);
  });
});
