import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { deviceStoreHarness, type DeviceStoreHarness } from '../test-support/device-store-harness';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import { assetTemplate, recordWith } from '../test-support/ledger-fixtures';
import { events } from '../api/events';
import type { DeviceInfo } from '../api/device-info';
import { appI18n } from '../i18n';
import { storageKeys } from '../storage';
import { useKeyStore } from './keyStore';
import { useKittingStore } from './kitting';
import { outcomeText } from './kitting/outcome-text';

const path = '/dev/hidraw3';

// Software keys on one path, plugged one after another: each new key has no
// PIN until set_pin gives it one.
function keysOnOnePath(harness: DeviceStoreHarness, first: Partial<DeviceInfo> = {}) {
  let info = infoWith({ hasPin: false, ...first });
  let registered = 0;
  harness.backEnd
    .handle('get_device_info', () => info)
    .handle('set_pin', () => {
      info = { ...info, hasPin: true };
      return null;
    })
    .handle('set_min_pin_length', () => null)
    .handle('force_change_pin', () => null)
    .handle('get_registered_keys', () => [])
    .handle('register_key', (args) => {
      registered += 1;
      return { record: recordWith({ id: `r${registered}`, nickname: String(args.nickname) }), isAlreadyRegistered: false };
    });
  return {
    async plug(next: Partial<DeviceInfo> = {}) {
      info = infoWith({ hasPin: false, ...first, ...next });
      harness.backEnd.emit(events.deviceStatusChanged, statusWith([path]));
      await flushPromises();
    },
    async unplug() {
      harness.backEnd.emit(events.deviceStatusChanged, statusWith([]));
      await flushPromises();
    },
  };
}

describe('bulk setup store', () => {
  let harness: DeviceStoreHarness;

  beforeEach(() => {
    window.localStorage.clear();
    harness = deviceStoreHarness();
  });
  afterEach(() => harness.end());

  async function started(settings: Partial<ReturnType<typeof useKittingStore>['settings']>, pin = '1234') {
    await harness.start(statusWith([]));
    const kitting = useKittingStore();
    Object.assign(kitting.settings, settings);
    kitting.start(pin);
    return kitting;
  }

  it('sets up keys plugged one after another on the same path, each once', async () => {
    const kitting = await started({ changePin: true, registerLedger: true, nicknamePrefix: 'K-', nextNumber: 7 });
    const keys = keysOnOnePath(harness);
    expect(kitting.phase).toBe('waitingKey');

    await keys.plug();
    expect(kitting.phase).toBe('waitingRemoval');
    expect(kitting.log[0]).toMatchObject({ seq: 1, status: 'success', nickname: 'K-007', done: ['pin', 'register', 'forcePinChange'] });

    // The key left plugged in, and its information read again, is not set up twice.
    harness.backEnd.emit(events.deviceStatusChanged, statusWith([path]));
    await flushPromises();
    expect(kitting.log).toHaveLength(1);

    await keys.unplug();
    expect(kitting.phase).toBe('waitingKey');
    await keys.plug();
    expect(kitting.log.map((entry) => [entry.seq, entry.nickname])).toEqual([
      [2, 'K-008'],
      [1, 'K-007'],
    ]);
    expect(kitting.settings.nextNumber).toBe(9);
    expect(JSON.parse(window.localStorage.getItem(storageKeys.kittingSettings) ?? '{}').nextNumber).toBe(9);
    const registrations = harness.backEnd.calls.filter((call) => call.cmd === 'register_key').map((call) => call.args);
    expect(registrations[0]).toMatchObject({ nickname: 'K-007', pin: '1234', allowTouchOnly: false, tags: [], customFields: {} });
  });

  it('refuses to start while a key is plugged in, and waits while two are', async () => {
    await harness.start(statusWith([path]));
    const kitting = useKittingStore();
    kitting.settings.changePin = true;
    kitting.start('1234');
    expect(kitting.phase).toBe('idle');

    harness.backEnd.emit(events.deviceStatusChanged, statusWith([]));
    await flushPromises();
    kitting.start('1234');
    harness.backEnd.emit(events.deviceStatusChanged, statusWith(['/dev/hidraw1', '/dev/hidraw2']));
    await flushPromises();
    expect(kitting.phase).toBe('multipleKeys');
    expect(harness.commandNames()).not.toContain('set_pin');
  });

  it.each([
    ['a U2F-only key', { protocol: 'u2f' as const }, { changePin: true }, 'Skipped: a U2F-only key cannot be set up.'],
    ['a key with a PIN, even for the ledger alone', { hasPin: true }, { registerLedger: true }, 'Skipped: the key already has a PIN.'],
    [
      'a key that always asks for verification, without a PIN to register with',
      { alwaysUv: true },
      { registerLedger: true },
      'Skipped: the key always asks for verification, so it cannot be registered by touch alone.',
    ],
    ['a key that needs a longer PIN', { minPinLength: 6 }, { changePin: true }, 'Skipped: the key needs a PIN of at least 6 characters.'],
  ])('skips %s', async (_name, key, settings, message) => {
    const kitting = await started(settings);
    await keysOnOnePath(harness, key).plug();
    expect(kitting.phase).toBe('waitingRemoval');
    expect(kitting.log[0]).toMatchObject({ status: 'skipped', done: [] });
    expect(outcomeText(kitting.log[0]!)).toBe(message);
    expect(harness.commandNames().filter((name) => ['set_pin', 'register_key'].includes(name))).toEqual([]);
  });

  it.each([
    [
      'a step the key cannot do is logged as unsupported',
      { supportsSetMinPinLength: false },
      null,
      { status: 'success', done: ['pin'], unsupported: ['minPinLength'] },
      'Set up; not supported by this key: Minimum PIN length.',
    ],
    ['a failed first step', {}, 'set_pin', { status: 'failed', done: [] }, 'Failed at Initial PIN: Operation failed: boom'],
    [
      'a failure after the PIN was set',
      {},
      'set_min_pin_length',
      { status: 'partial', done: ['pin'] },
      'Failed at Minimum PIN length: Operation failed: boom',
    ],
  ])('logs %s', async (_name, key, failing, entry, line) => {
    const kitting = await started({ changePin: true, forcePinChange: false, setMinPinLength: true, minPinLength: 4 });
    const keys = keysOnOnePath(harness, key);
    if (failing) harness.backEnd.handle(failing, () => Promise.reject('Operation failed: boom'));
    await keys.plug();
    expect(kitting.log[0]).toMatchObject(entry);
    expect(outcomeText(kitting.log[0]!)).toBe(line);
    expect(kitting.phase).toBe('waitingRemoval');
  });

  it('draws its lines in the language switched to, the key\'s failure through the error mapper', async () => {
    const kitting = await started({ changePin: true, forcePinChange: false, setMinPinLength: true, minPinLength: 4 });
    const keys = keysOnOnePath(harness, { supportsSetMinPinLength: false });
    harness.backEnd.handle('set_pin', () => Promise.reject('PIN_INVALID: PINが正しくありません。'));
    await keys.plug();
    expect(outcomeText(kitting.log[0]!)).toBe('Failed at Initial PIN: Incorrect PIN. Please check your remaining retry attempts.');
    appI18n().global.locale.value = 'ja';
    expect(outcomeText(kitting.log[0]!)).toBe('初期 PINで失敗しました: PINが正しくありません。残りの試行回数にご注意ください。');
  });

  it('asks for the nickname and fields when the template has active fields, and takes a skip', async () => {
    const kitting = await started({ registerLedger: true, nicknamePrefix: 'S-', digits: 2 });
    useKeyStore().ledgerTemplate = assetTemplate;
    const keys = keysOnOnePath(harness);
    await keys.plug();
    expect(kitting.phase).toBe('waitingInput');
    expect(kitting.pendingInput).toMatchObject({ deviceId: path, nickname: 'S-01', customValues: { asset: '', count: '', spare: true } });

    kitting.pendingInput!.customValues.asset = 'A-1';
    kitting.submitPendingInput();
    await flushPromises();
    expect(kitting.log[0]).toMatchObject({ status: 'success', nickname: 'S-01' });
    const registration = harness.backEnd.calls.find((call) => call.cmd === 'register_key')?.args;
    expect(registration).toMatchObject({ pin: null, allowTouchOnly: true, customFields: { asset: 'A-1', spare: true } });

    await keys.unplug();
    await keys.plug();
    expect(kitting.pendingInput?.nickname).toBe('S-02');
    kitting.skipPendingInput();
    expect(kitting.log[0]).toMatchObject({ status: 'skipped' });
    expect(outcomeText(kitting.log[0]!)).toBe('Skipped by you.');
    expect(kitting.phase).toBe('waitingRemoval');
  });

  it('drops a pending key that is unplugged, without a log entry', async () => {
    const kitting = await started({ registerLedger: true, nicknameMode: 'manual' });
    const keys = keysOnOnePath(harness);
    await keys.plug();
    expect(kitting.phase).toBe('waitingInput');
    await keys.unplug();
    expect([kitting.phase, kitting.pendingInput, kitting.log]).toEqual(['waitingKey', null, []]);
  });

  it('stops unless a key is being written, keeping the log; counts by status', async () => {
    const kitting = await started({ changePin: true });
    await keysOnOnePath(harness, { hasPin: true }).plug();
    expect(kitting.counts).toEqual({ success: 0, partial: 0, skipped: 1, failed: 0 });
    kitting.stop();
    expect([kitting.phase, kitting.isRunning]).toEqual(['idle', false]);
    expect(kitting.log).toHaveLength(1);
    kitting.clearLog();
    expect(kitting.counts.skipped).toBe(0);
  });
});
