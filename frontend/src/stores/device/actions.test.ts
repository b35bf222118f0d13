import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { deviceStoreHarness, type DeviceStoreHarness } from '../../test-support/device-store-harness';
import { infoWith, statusWith } from '../../test-support/device-fixtures';
import type { useDeviceStore } from '../device';

type DeviceStore = ReturnType<typeof useDeviceStore>;
type BusyFlag = 'isLoading' | 'isEnrollingBio' | 'isResetting' | 'isHealthChecking';

interface ActionCase {
  action: string;
  call: (device: DeviceStore) => Promise<unknown>;
  command: string;
  args: Record<string, unknown>;
  answer: unknown;
  flag: BusyFlag | null;
  // What follows a success, in order.
  afterSuccess: string[];
  shows: boolean;
  throws: boolean;
  // Awaited after a failure, before the rejection.
  afterFailure: string[];
  logPrefix: string;
}

const entry = { templateId: '0a1b', friendlyName: 'Index' };
const passkey = { credentialId: 'ab', rpId: 'example.com', rpName: 'Example', userName: 'u', userDisplayName: 'U', userId: '01', rpidHash: '00' };

// action → command and arguments, busy flag, what follows, and how it fails.
const actions: ActionCase[] = [
  { action: 'setPin', call: (d) => d.setPin('1234'), command: 'set_pin', args: { pin: '1234' }, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to set PIN:' },
  { action: 'changePin', call: (d) => d.changePin('1234', '5678'), command: 'change_pin', args: { currentPin: '1234', newPin: '5678' }, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Failed to change PIN:' },
  { action: 'setMinPinLength with a PIN', call: (d) => d.setMinPinLength('1234', 6), command: 'set_min_pin_length', args: { pin: '1234', minLength: 6 }, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Failed to set min PIN length:' },
  { action: 'setMinPinLength with an empty PIN', call: (d) => d.setMinPinLength('', 8), command: 'set_min_pin_length', args: { pin: null, minLength: 8 }, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Failed to set min PIN length:' },
  { action: 'forceChangePin', call: (d) => d.forceChangePin('1234'), command: 'force_change_pin', args: { pin: '1234' }, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Failed to force change PIN:' },
  { action: 'toggleAlwaysUv', call: (d) => d.toggleAlwaysUv('1234'), command: 'toggle_always_uv', args: { pin: '1234' }, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Failed to toggle always UV:' },
  { action: 'getPasskeyMetadata', call: (d) => d.getPasskeyMetadata('1234'), command: 'get_passkey_metadata', args: { pin: '1234' }, answer: { existingResidentCredentialsCount: 1, maxPossibleRemainingResidentCredentialsCount: 24 }, flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to get passkey metadata:' },
  { action: 'getPasskeyMetadata without a PIN', call: (d) => d.getPasskeyMetadata(''), command: 'get_passkey_metadata', args: { pin: null }, answer: { existingResidentCredentialsCount: 0, maxPossibleRemainingResidentCredentialsCount: 25 }, flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to get passkey metadata:' },
  { action: 'listPasskeys', call: (d) => d.listPasskeys(null), command: 'list_passkeys', args: { pin: null }, answer: [passkey], flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to list passkeys:' },
  { action: 'deletePasskey', call: (d) => d.deletePasskey('ab01', '1234'), command: 'delete_passkey', args: { credentialId: 'ab01', pin: '1234' }, answer: null, flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to delete passkey:' },
  { action: 'getBioSensorInfo', call: (d) => d.getBioSensorInfo(), command: 'get_bio_sensor_info', args: {}, answer: { fingerprintKind: 'touch', maxCaptureSamples: 4, maxNameLength: 15 }, flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to get bio sensor info:' },
  { action: 'listFingerprints', call: (d) => d.listFingerprints('1234'), command: 'list_fingerprints', args: { pin: '1234' }, answer: [entry], flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to list fingerprints:' },
  { action: 'setFingerprintName', call: (d) => d.setFingerprintName('0a1b', 'Thumb', '1234'), command: 'set_fingerprint_name', args: { templateId: '0a1b', name: 'Thumb', pin: '1234' }, answer: null, flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to set fingerprint name:' },
  { action: 'removeFingerprint', call: (d) => d.removeFingerprint('0a1b', '1234'), command: 'remove_fingerprint', args: { templateId: '0a1b', pin: '1234' }, answer: null, flag: null, afterSuccess: [], shows: false, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to remove fingerprint:' },
  { action: 'startBioEnroll', call: (d) => d.startBioEnroll('1234', 'Index'), command: 'start_bio_enroll', args: { pin: '1234', friendlyName: 'Index' }, answer: entry, flag: 'isEnrollingBio', afterSuccess: [], shows: true, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to enroll fingerprint:' },
  { action: 'startBioEnroll without a name', call: (d) => d.startBioEnroll('1234'), command: 'start_bio_enroll', args: { pin: '1234', friendlyName: null }, answer: entry, flag: 'isEnrollingBio', afterSuccess: [], shows: true, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to enroll fingerprint:' },
  { action: 'cancelBioEnroll', call: (d) => d.cancelBioEnroll(), command: 'cancel_bio_enroll', args: {}, answer: null, flag: null, afterSuccess: [], shows: false, throws: false, afterFailure: [], logPrefix: '[DeviceStore] Failed to cancel bio enroll:' },
  { action: 'resetDevice', call: (d) => d.resetDevice(), command: 'reset_device', args: {}, answer: null, flag: 'isLoading', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to reset device:' },
  { action: 'startResetWizard', call: (d) => d.startResetWizard(), command: 'start_reset_wizard', args: {}, answer: null, flag: 'isResetting', afterSuccess: ['get_device_info'], shows: true, throws: true, afterFailure: [], logPrefix: '[DeviceStore] Failed to complete reset wizard:' },
  { action: 'cancelReset', call: (d) => d.cancelReset(), command: 'cancel_reset', args: {}, answer: null, flag: null, afterSuccess: [], shows: false, throws: false, afterFailure: [], logPrefix: '[DeviceStore] Failed to cancel reset:' },
  { action: 'runHealthCheck', call: (d) => d.runHealthCheck('1234', 'record-1'), command: 'run_health_check', args: { pin: '1234', registeredRecordId: 'record-1' }, answer: { findings: [] }, flag: 'isHealthChecking', afterSuccess: ['get_pin_retries'], shows: false, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Health check failed:' },
  { action: 'runHealthCheck without a PIN or record', call: (d) => d.runHealthCheck(null, null), command: 'run_health_check', args: { pin: null, registeredRecordId: null }, answer: { findings: [] }, flag: 'isHealthChecking', afterSuccess: ['get_pin_retries'], shows: false, throws: true, afterFailure: ['get_pin_retries'], logPrefix: '[DeviceStore] Health check failed:' },
];

const failureTextFromKey = 'PIN の変更に失敗しました: PIN_INVALID: PINが正しくありません。';
const busyFlags: BusyFlag[] = ['isLoading', 'isEnrollingBio', 'isResetting', 'isHealthChecking'];

describe('device store actions', () => {
  let harness: DeviceStoreHarness;

  beforeEach(() => {
    harness = deviceStoreHarness();
  });
  afterEach(() => harness.end());

  async function started(): Promise<DeviceStore> {
    const device = await harness.start();
    harness.backEnd.handle('get_pin_retries', () => 2);
    harness.backEnd.calls.length = 0;
    return device;
  }

  // Which busy flags are on while the command runs.
  function flagsDuring(device: DeviceStore, command: string, reply: () => unknown): BusyFlag[][] {
    const seen: BusyFlag[][] = [];
    harness.backEnd.handle(command, () => {
      seen.push(busyFlags.filter((flag) => device[flag]));
      return reply();
    });
    return seen;
  }

  it.each(actions)('$action sends $command and answers its result', async (action) => {
    const device = await started();
    const flags = flagsDuring(device, action.command, () => action.answer);
    await expect(action.call(device)).resolves.toEqual(action.throws ? action.answer ?? undefined : undefined);
    expect(harness.backEnd.calls[0]).toEqual({ cmd: action.command, args: action.args });
    expect(harness.commandNames()).toEqual([action.command, ...action.afterSuccess]);
    expect(flags).toEqual([action.flag ? [action.flag] : []]);
    expect(busyFlags.filter((flag) => device[flag])).toEqual([]);
    expect(harness.consoleError).not.toHaveBeenCalled();
  });

  it.each(actions)('$action logs a failure, and shows, throws and reads as the table says', async (action) => {
    const device = await started();
    harness.backEnd.handle(action.command, () => {
      throw failureTextFromKey;
    });
    const outcome = action.call(device);
    if (action.throws) await expect(outcome).rejects.toBe(failureTextFromKey);
    else await expect(outcome).resolves.toBeUndefined();
    expect(harness.consoleError.mock.calls).toEqual([[action.logPrefix, failureTextFromKey]]);
    expect(device.error).toBe(action.shows ? 'Incorrect PIN. Please check your remaining retry attempts.' : null);
    expect(harness.commandNames()).toEqual([action.command, ...action.afterFailure]);
    expect(busyFlags.filter((flag) => device[flag])).toEqual([]);
  });

  it('clears a shown message when a showing action starts', async () => {
    const device = await started();
    device.setError('FORCE_PIN_CHANGE: x');
    let shownDuring: string | null = 'not asked';
    harness.backEnd.handle('set_pin', () => {
      shownDuring = device.error;
      return null;
    });
    await device.setPin('1234');
    expect(shownDuring).toBeNull();
  });

  it('writes the retries into the information after a failed change', async () => {
    const device = await started();
    harness.backEnd.handle('change_pin', () => {
      throw failureTextFromKey;
    });
    await expect(device.changePin('0000', '1234')).rejects.toBe(failureTextFromKey);
    expect(device.deviceInfo?.pinRetries).toBe(2);
  });

  it('answers the retries, and null with the information untouched when they cannot be read', async () => {
    const device = await started();
    await expect(device.refreshPinRetries()).resolves.toBe(2);
    expect(device.deviceInfo?.pinRetries).toBe(2);
    harness.backEnd.handle('get_pin_retries', () => {
      throw 'SELECTED_DEVICE_GONE: x';
    });
    await expect(device.refreshPinRetries()).resolves.toBeNull();
    expect(device.deviceInfo?.pinRetries).toBe(2);
    expect(harness.consoleError).toHaveBeenCalledWith('[DeviceStore] Failed to refresh PIN retries:', 'SELECTED_DEVICE_GONE: x');
  });

  it('keeps retries read for a key that is no longer selected away from the new key', async () => {
    const device = await started();
    let answer: (retries: number) => void = () => {};
    harness.backEnd.handle('get_pin_retries', () => new Promise((resolve) => (answer = resolve)));
    const reading = device.refreshPinRetries();
    await flushPromises();
    harness.backEnd.handle('get_device_info', () => infoWith({ productName: 'Key b', pinRetries: 8 }));
    harness.backEnd.emit('device-status-changed', statusWith(['a', 'b'], 1));
    await flushPromises();
    answer(1);
    await expect(reading).resolves.toBe(1);
    expect(device.deviceInfo?.productName).toBe('Key b');
    expect(device.deviceInfo?.pinRetries).toBe(8);
  });

  it('notes when a reset wizard ended well, and not when it failed', async () => {
    const device = await started();
    harness.backEnd.handle('start_reset_wizard', () => {
      throw '初期化操作がキャンセルされました。';
    });
    await expect(device.startResetWizard()).rejects.toBe('初期化操作がキャンセルされました。');
    expect(device.resetCompletedAt).toBeNull();
    harness.backEnd.handle('start_reset_wizard', () => null);
    const before = Date.now();
    // What the caller settles once the key is reset is there before the completion is noted.
    const completionSeenWhenReset = vi.fn(() => device.resetCompletedAt);
    await device.startResetWizard(completionSeenWhenReset);
    expect(completionSeenWhenReset).toHaveReturnedWith(null);
    expect(device.resetCompletedAt).toBeGreaterThanOrEqual(before);
  });

  it('follows the selection but fetches nothing while the reset wizard runs, then fetches itself', async () => {
    const device = await started();
    let finishWizard: () => void = () => {};
    harness.backEnd.handle('start_reset_wizard', () => new Promise((resolve) => (finishWizard = () => resolve(null))));
    const wizard = device.startResetWizard();
    await flushPromises();
    expect(device.isResetting).toBe(true);
    harness.backEnd.emit('device-status-changed', statusWith([]));
    harness.backEnd.emit('device-status-changed', statusWith(['a-again']));
    await flushPromises();
    expect([device.isConnected, device.selectedDeviceId, device.deviceInfo]).toEqual([true, 'a-again', null]);
    expect(harness.commandNames()).toEqual(['start_reset_wizard']);
    finishWizard();
    await wizard;
    expect(harness.commandNames()).toEqual(['start_reset_wizard', 'get_device_info']);
    expect(device.deviceInfo).not.toBeNull();
    expect(device.isResetting).toBe(false);
  });
});
