import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reactive } from 'vue';
import { flushPromises } from '@vue/test-utils';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { createAppI18n } from '../../../i18n';
import { badgeState, connectorPassed, resetStepNumber, type ResetStep } from './reset-steps';
import { useResetWizard } from './useResetWizard';

const cancelledText = '初期化操作がキャンセルされました。';
const unplugTimeout = 'タイムアウトしました（キーの取り外しが検知されませんでした）。';

// Device and ledger stores whose wizard command stays open until the test settles it.
function fakeStores(deviceCount = 1) {
  let settle = { resolve: () => {}, reject: (_failure: unknown) => {} };
  const device = reactive({
    isConnected: deviceCount > 0,
    deviceCount,
    isResetting: false,
    displayName: 'Desk Key',
    startResetWizard: vi.fn((whenReset: () => void) => {
      device.isResetting = true;
      return new Promise<void>((resolve, reject) => (settle = { resolve, reject }))
        .then(whenReset)
        .finally(() => {
          device.isResetting = false;
        });
    }),
    cancelReset: vi.fn(async () => {}),
  });
  const ledger = reactive({ currentKeyRecord: { id: 'record-1' } as { id: string } | null, rememberResetRecord: vi.fn() });
  return { device, ledger, finish: () => settle.resolve(), fail: (text: string) => settle.reject(text) };
}

describe('reset wizard', () => {
  let backEnd: FakeBackEnd;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    createAppI18n('en');
  });
  afterEach(() => restoreWebViewTransport());

  function opened(deviceCount = 1) {
    const stores = fakeStores(deviceCount);
    const wizard = useResetWizard(stores.device, stores.ledger);
    wizard.open();
    return { ...stores, wizard };
  }

  async function started(deviceCount = 1) {
    const setup = opened(deviceCount);
    setup.wizard.consent.value = true;
    const running = setup.wizard.start();
    await flushPromises();
    return { ...setup, running };
  }

  it.each([
    ['no consent', false, 1, false],
    ['consent', true, 1, true],
    ['consent with two keys', true, 2, false],
    ['consent without a key', true, 0, true],
  ])('start with %s: %s', async (_name, consent, keys, allowed) => {
    const { device, wizard } = opened(keys);
    wizard.consent.value = consent;
    expect(wizard.canStart.value).toBe(allowed);
    void wizard.start();
    await flushPromises();
    expect(device.startResetWizard).toHaveBeenCalledTimes(allowed ? 1 : 0);
  });

  it.each([
    [1, 'waitingForUnplug'],
    [0, 'waitingForInsert'],
  ])('with %i keys connected the first step shown is %s', async (keys, step) => {
    const { wizard } = await started(keys);
    expect(wizard.step.value).toBe(step);
  });

  it('follows the progress and remembers the record of the reset key', async () => {
    const { wizard, ledger, finish, running } = await started();
    expect(wizard.targetName.value).toBe('Desk Key');
    backEnd.emit('reset-progress', { step: 'waitingForInsert', message: '', targetDeviceName: 'Soft Key' });
    backEnd.emit('reset-progress', { step: 'waitingForTouch', message: '', targetDeviceName: null });
    expect([wizard.step.value, wizard.targetName.value]).toEqual(['waitingForTouch', 'Soft Key']);
    finish();
    await running;
    expect(ledger.rememberResetRecord).toHaveBeenCalledWith('record-1');
    expect([wizard.step.value, wizard.running.value]).toEqual(['success', false]);
  });

  it.each([
    ['null', { targetDeviceName: null }],
    ['empty', { targetDeviceName: '' }],
    ['left out', {}],
  ])('keeps the key name shown when an event names it %s', async (_name, naming) => {
    const { wizard } = await started();
    backEnd.emit('reset-progress', { step: 'waitingForInsert', message: '', targetDeviceName: 'Soft Key' });
    backEnd.emit('reset-progress', { step: 'waitingForTouch', message: '', ...naming });
    expect([wizard.step.value, wizard.targetName.value]).toEqual(['waitingForTouch', 'Soft Key']);
  });

  it('shows a failure with its text; only the several-keys text is translated', async () => {
    const { wizard, fail, running } = await started();
    backEnd.emit('reset-progress', { step: 'error', message: unplugTimeout, targetDeviceName: null });
    expect([wizard.step.value, wizard.shownError.value]).toEqual(['error', unplugTimeout]);
    fail(`初期化対象キーの確認に失敗しました: MULTIPLE_DEVICES: 複数のセキュリティキーが接続されています。`);
    await running;
    expect(wizard.shownError.value).toBe(
      'More than one security key is connected. To avoid resetting the wrong key, connect only the key you want to reset.',
    );
    // Consent stays given: a retry starts at once.
    expect(wizard.canStart.value).toBe(true);
  });

  it('cancels back to the introduction and leaves the late cancellation unshown', async () => {
    const { wizard, device, fail, running } = await started();
    await wizard.cancel();
    expect(device.cancelReset).toHaveBeenCalledTimes(1);
    expect([wizard.step.value, wizard.running.value]).toEqual(['intro', false]);
    backEnd.emit('reset-progress', { step: 'waitingForTouch', message: '', targetDeviceName: null });
    expect(wizard.step.value).toBe('intro');
    // The cancelled command still holds the back end: no new start yet.
    expect(wizard.canStart.value).toBe(false);
    fail(cancelledText);
    await running;
    expect([wizard.step.value, wizard.shownError.value, wizard.canStart.value]).toEqual(['intro', null, true]);
  });

  it('reports a reset that the cancel came too late for', async () => {
    const { wizard, ledger, finish, running } = await started();
    await wizard.cancel();
    finish();
    await running;
    expect(wizard.step.value).toBe('success');
    expect(ledger.rememberResetRecord).toHaveBeenCalledWith('record-1');
  });

  it('cannot be closed while a wizard runs, and cancels it when it goes away', async () => {
    const { wizard, device } = await started();
    expect(wizard.mayClose()).toBe(false);
    wizard.dispose();
    expect(device.cancelReset).toHaveBeenCalledTimes(1);
    expect(wizard.mayClose()).toBe(true);
  });

  it('opens afresh: consent withdrawn, the introduction, the key name', async () => {
    const { wizard, device, fail, running } = await started();
    fail(unplugTimeout);
    await running;
    device.displayName = '';
    wizard.open();
    expect([wizard.consent.value, wizard.step.value, wizard.shownError.value, wizard.targetName.value]).toEqual([
      false,
      'intro',
      null,
      null,
    ]);
  });
});

describe('reset step indicator', () => {
  const steps: ResetStep[] = ['waitingForUnplug', 'waitingForInsert', 'waitingForTouch', 'success'];
  it.each([
    ['waitingForUnplug', ['current', 'pending', 'pending', 'pending'], [false, false, false]],
    ['waitingForInsert', ['done', 'current', 'pending', 'pending'], [true, false, false]],
    ['waitingForTouch', ['done', 'done', 'current', 'pending'], [true, true, false]],
    ['success', ['done', 'done', 'done', 'done'], [true, true, true]],
  ] as const)('at %s the badges are %j and the connectors %j', (step, badges, connectors) => {
    const number = resetStepNumber(step);
    expect(number).toBe(steps.indexOf(step) + 1);
    expect([1, 2, 3, 4].map((badge) => badgeState(badge, number))).toEqual(badges);
    expect([1, 2, 3].map((after) => connectorPassed(after, number))).toEqual(connectors);
  });
});
