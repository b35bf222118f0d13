import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { useDeviceStore } from './device';
import { setLocale } from '../i18n';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import { deviceStoreHarness, type DeviceStoreHarness } from '../test-support/device-store-harness';

describe('device store', () => {
  let harness: DeviceStoreHarness;

  beforeEach(() => {
    harness = deviceStoreHarness();
  });
  afterEach(() => harness.end());

  const commandNames = () => harness.commandNames();
  const startWith = (...args: Parameters<DeviceStoreHarness['start']>) => harness.start(...args);

  it('applies the first status and fetches the key information', async () => {
    const device = await startWith(statusWith(['a', 'b'], 1));
    expect(commandNames()).toEqual(['get_device_status', 'get_device_info']);
    expect(device.isConnected).toBe(true);
    expect(device.deviceCount).toBe(2);
    expect(device.devices.map((key) => key.id)).toEqual(['a', 'b']);
    expect(device.selectedDeviceId).toBe('b');
    expect(device.deviceInfo?.productName).toBe('Test Key');
    expect(device.primaryCtapVersion).toBe('CTAP 2.1');
    expect(device.isU2fOnly).toBe(false);
    expect(device.isLoading).toBe(false);
  });

  it('sends no key-information request without a key', async () => {
    const device = await startWith(statusWith([]));
    expect(commandNames()).toEqual(['get_device_status']);
    expect(device.primaryCtapVersion).toBe('');
  });

  it('logs a failed first status and still follows the events', async () => {
    harness.backEnd.handle('get_device_status', () => {
      throw 'デバイスサービスエラー: stopped';
    });
    harness.backEnd.handle('get_device_info', () => infoWith({ protocol: 'u2f', versions: ['U2F_V2'] }));
    const device = useDeviceStore();
    await expect(device.initListener()).resolves.toBeUndefined();
    expect(harness.consoleError).toHaveBeenCalledWith('[DeviceStore] Failed to get initial device status:', 'デバイスサービスエラー: stopped');
    harness.backEnd.emit('device-status-changed', statusWith(['u']));
    await flushPromises();
    expect(device.isU2fOnly).toBe(true);
    expect(device.primaryCtapVersion).toBe('CTAP 1 (U2F)');
  });

  it('keeps an event that arrives while the first status request runs', async () => {
    let answer: (value: unknown) => void = () => {};
    harness.backEnd.handle('get_device_status', () => new Promise((resolve) => (answer = resolve)));
    harness.backEnd.handle('get_device_info', () => infoWith());
    const device = useDeviceStore();
    const started = device.initListener();
    await flushPromises();
    harness.backEnd.emit('device-status-changed', statusWith(['newer']));
    answer(statusWith([]));
    await started;
    await flushPromises();
    expect(device.selectedDeviceId).toBe('newer');
    expect(device.deviceInfo).not.toBeNull();
  });

  it('follows events: a new selection refetches, an unchanged one only without information', async () => {
    const device = await startWith(statusWith(['a']));
    harness.backEnd.calls.length = 0;
    harness.backEnd.emit('device-status-changed', statusWith(['a', 'b']));
    await flushPromises();
    expect(commandNames()).toEqual([]);
    harness.backEnd.emit('device-status-changed', statusWith(['a', 'b'], 1));
    expect(device.deviceInfo).toBeNull();
    await flushPromises();
    expect(commandNames()).toEqual(['get_device_info']);
    expect(device.deviceInfo).not.toBeNull();
  });

  it('fetches for an unchanged selection once its information is gone', async () => {
    const device = await startWith(statusWith(['a']));
    device.deviceInfo = null;
    harness.backEnd.calls.length = 0;
    harness.backEnd.emit('device-status-changed', statusWith(['a']));
    await flushPromises();
    expect(commandNames()).toEqual(['get_device_info']);
    expect(device.deviceInfo).not.toBeNull();
  });

  it('follows the events once after a second start', async () => {
    const device = await startWith(statusWith(['a']));
    await device.initListener();
    harness.backEnd.calls.length = 0;
    harness.backEnd.emit('device-status-changed', statusWith(['b']));
    await flushPromises();
    expect(commandNames()).toEqual(['get_device_info']);
  });

  it('empties the information and the error when the last key goes, without a command', async () => {
    vi.useFakeTimers();
    harness.backEnd.handle('get_device_status', () => statusWith(['a'])).handle('get_device_info', () => {
      throw 'PIN_REQUIRED: x';
    });
    const device = useDeviceStore();
    await device.initListener();
    expect(device.error).toBe('PIN input is required for this operation.');
    harness.backEnd.calls.length = 0;
    harness.backEnd.emit('device-status-changed', statusWith([]));
    await flushPromises();
    expect([device.isConnected, device.deviceInfo, device.error]).toEqual([false, null, null]);
    expect(commandNames()).toEqual([]);
  });

  it('fetches nothing while the reset wizard runs', async () => {
    const device = await startWith(statusWith(['a']));
    device.isResetting = true;
    harness.backEnd.calls.length = 0;
    harness.backEnd.emit('device-status-changed', statusWith(['b']));
    await flushPromises();
    expect(device.selectedDeviceId).toBe('b');
    expect(device.deviceInfo).toBeNull();
    expect(commandNames()).toEqual([]);
  });

  it('shows the key that came back under another path when its status comes as the wizard ends', async () => {
    const device = await startWith(statusWith(['a']));
    harness.backEnd.handle('start_reset_wizard', () => null);
    const answers: ((info: unknown) => void)[] = [];
    harness.backEnd.handle('get_device_info', () => new Promise((resolve) => answers.push(resolve)));
    const wizard = device.startResetWizard();
    await flushPromises();
    // The key's new path reaches the page while the first fetch is still out.
    harness.backEnd.emit('device-status-changed', statusWith(['b']));
    await flushPromises();
    for (const answer of answers) answer(infoWith({ productName: 'Back' }));
    await wizard;
    await flushPromises();
    expect([device.selectedDeviceId, device.deviceInfo?.productName]).toEqual(['b', 'Back']);
  });

  it('drops an answer and a failure for a key that is no longer selected', async () => {
    const device = await startWith(statusWith(['a']));
    const pending: { answer: (info: unknown) => void; fail: (text: string) => void }[] = [];
    harness.backEnd.handle('get_device_info', () => new Promise((resolve, reject) => pending.push({ answer: resolve, fail: reject })));
    const first = device.fetchDeviceInfo();
    await flushPromises();
    harness.backEnd.emit('device-status-changed', statusWith(['b']));
    await flushPromises();
    pending[0]!.fail('SELECTED_DEVICE_GONE: gone');
    await first;
    expect(device.error).toBeNull();
    pending[1]!.answer(infoWith({ productName: 'Key b' }));
    await flushPromises();
    expect(device.deviceInfo?.productName).toBe('Key b');
  });

  it('shows a mapped failure for ten seconds, restarting with a new one, and clears it on request', async () => {
    vi.useFakeTimers();
    const device = await startWith(statusWith(['a']));
    harness.backEnd.handle('get_device_info', () => {
      throw 'PIN_REQUIRED: x';
    });
    await device.fetchDeviceInfo();
    expect(harness.consoleError).toHaveBeenCalledWith('[DeviceStore] Failed to get device info:', 'PIN_REQUIRED: x');
    expect(device.deviceInfo).toBeNull();
    vi.advanceTimersByTime(6000);
    harness.backEnd.handle('get_device_info', () => {
      throw 'ファイルが大きすぎます。';
    });
    await device.fetchDeviceInfo();
    vi.advanceTimersByTime(9999);
    expect(device.error).toBe('ファイルが大きすぎます。');
    vi.advanceTimersByTime(1);
    expect(device.error).toBeNull();
    await device.fetchDeviceInfo();
    device.clearError();
    expect(device.error).toBeNull();
  });

  it('sends no command to select the selected key, and shows a failed selection', async () => {
    const device = await startWith(statusWith(['a', 'b']));
    harness.backEnd.calls.length = 0;
    await device.selectDevice('a');
    expect(commandNames()).toEqual([]);
    harness.backEnd.handle('select_device', () => {
      throw 'SELECTED_DEVICE_GONE: x';
    });
    await device.selectDevice('b');
    expect(device.selectedDeviceId).toBe('a');
    expect(device.error).toContain('can no longer be found');
  });

  it('looks the metadata up again for the selected key', async () => {
    const device = await startWith();
    harness.backEnd.handle('lookup_mds', (args) => ({ description: `Model ${String(args.aaguid)}` }));
    await device.refreshMds();
    expect(device.deviceInfo?.mds).toEqual({ description: 'Model cb69481e-8ff7-4039-93ec-0a2729a154a8' });
  });

  it('looks nothing up without information or an AAGUID', async () => {
    const device = await startWith(statusWith(['a']), infoWith({ aaguid: '' }));
    harness.backEnd.calls.length = 0;
    await device.refreshMds();
    device.deviceInfo = null;
    await device.refreshMds();
    expect(commandNames()).toEqual([]);
  });

  it('keeps a metadata answer away from a key selected meanwhile, and only logs a failed look-up', async () => {
    const model = { description: 'Model of a', friendlyNames: {} };
    const device = await startWith(statusWith(['a', 'b']), infoWith({ mds: model }));
    let answer: (mds: unknown) => void = () => {};
    harness.backEnd.handle('lookup_mds', () => new Promise((resolve) => (answer = resolve)));
    const lookup = device.refreshMds();
    await flushPromises();
    harness.backEnd.handle('get_device_info', () => infoWith({ productName: 'Key b' }));
    harness.backEnd.emit('device-status-changed', statusWith(['a', 'b'], 1));
    await flushPromises();
    answer({ description: 'Late model', friendlyNames: {} });
    await lookup;
    expect([device.deviceInfo?.productName, device.deviceInfo?.mds]).toEqual(['Key b', null]);
    expect(device.nameForDevice(device.devices[0]!)).toBe('Model of a');

    harness.backEnd.handle('lookup_mds', () => {
      throw 'MDS_INVALID: x';
    });
    const before = device.deviceInfo;
    await expect(device.refreshMds()).resolves.toBeUndefined();
    expect(device.deviceInfo).toBe(before);
    expect(device.error).toBeNull();
    expect(harness.consoleError).toHaveBeenCalledWith('[DeviceStore] Failed to look up MDS:', 'MDS_INVALID: x');
  });

  it('forgets the model of a key whose look-up now finds nothing', async () => {
    const device = await startWith(statusWith(['a']), infoWith({ mds: { description: 'Old model', friendlyNames: {} } }));
    harness.backEnd.handle('lookup_mds', () => null);
    await device.refreshMds();
    expect(device.deviceInfo?.mds).toBeNull();
    expect([device.displayName, device.nameForDevice(device.devices[0]!)]).toEqual(['Test Key', 'Key a']);
  });

  it('keeps the information while the reset wizard runs and the selection stays', async () => {
    const device = await startWith(statusWith(['a']));
    device.isResetting = true;
    harness.backEnd.calls.length = 0;
    harness.backEnd.emit('device-status-changed', statusWith(['a', 'b']));
    await flushPromises();
    expect(device.devices.map((key) => key.id)).toEqual(['a', 'b']);
    expect(device.deviceInfo).not.toBeNull();
    expect(commandNames()).toEqual([]);
  });

  it('keeps a message without a delay, redraws it in the language switched to, and words a failure that is not a text', () => {
    vi.useFakeTimers();
    const device = useDeviceStore();
    device.setError('PIN_REQUIRED: x', 0);
    vi.advanceTimersByTime(60_000);
    expect(device.error).toBe('PIN input is required for this operation.');
    setLocale('ja');
    expect(device.error).toBe('この操作にはPINの入力が必要です。');
    device.setError(new Error('plain failure'));
    expect(device.error).toBe('plain failure');
    device.setError(null);
    expect(device.error).toBeNull();
  });

  it('names keys by their model in the UI language, and by their product once unplugged', async () => {
    const model = { description: 'Soft Key Model', friendlyNames: { 'ja-JP': 'ソフトキー' } };
    const device = await startWith(statusWith(['a', 'b']), infoWith({ mds: model }));
    const [keyA, keyB] = device.devices;
    expect([device.nameForDevice(keyA!), device.nameForDevice(keyB!)]).toEqual(['Soft Key Model', 'Key b']);
    expect(device.displayName).toBe('Soft Key Model');
    setLocale('ja');
    expect([device.displayName, device.nameForDevice(keyA!)]).toEqual(['ソフトキー', 'ソフトキー']);
    harness.backEnd.emit('device-status-changed', statusWith(['b']));
    harness.backEnd.emit('device-status-changed', statusWith(['a', 'b'], 1));
    await flushPromises();
    expect(device.nameForDevice(device.devices[0]!)).toBe('Key a');
  });

  it('shows the product name without a model name', async () => {
    const device = await startWith(statusWith(['a']), infoWith({ mds: { description: '  ', friendlyNames: {} } }));
    expect(device.displayName).toBe('Test Key');
    device.deviceInfo = null;
    expect(device.displayName).toBe('');
  });
});
