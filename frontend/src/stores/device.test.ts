import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { useDeviceStore } from './device';
import { createAppI18n } from '../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import type { DeviceInfo } from '../api/device-info';

describe('device store', () => {
  let backEnd: FakeBackEnd;
  let consoleError: MockInstance<typeof console.error>;
  let pinia: Pinia;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
    createAppI18n('en');
    consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    disposePinia(pinia);
    vi.useRealTimers();
    restoreWebViewTransport();
  });

  const commandNames = () => backEnd.calls.map((call) => call.cmd);

  async function startWith(status = statusWith(['a']), info: DeviceInfo = infoWith()) {
    backEnd.handle('get_device_status', () => status).handle('get_device_info', () => info);
    const device = useDeviceStore();
    await device.initListener();
    return device;
  }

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
    backEnd.handle('get_device_status', () => {
      throw 'デバイスサービスエラー: stopped';
    });
    backEnd.handle('get_device_info', () => infoWith({ protocol: 'u2f', versions: ['U2F_V2'] }));
    const device = useDeviceStore();
    await expect(device.initListener()).resolves.toBeUndefined();
    expect(consoleError).toHaveBeenCalledWith('[DeviceStore] Failed to get initial device status:', 'デバイスサービスエラー: stopped');
    backEnd.emit('device-status-changed', statusWith(['u']));
    await flushPromises();
    expect(device.isU2fOnly).toBe(true);
    expect(device.primaryCtapVersion).toBe('CTAP 1 (U2F)');
  });

  it('keeps an event that arrives while the first status request runs', async () => {
    let answer: (value: unknown) => void = () => {};
    backEnd.handle('get_device_status', () => new Promise((resolve) => (answer = resolve)));
    backEnd.handle('get_device_info', () => infoWith());
    const device = useDeviceStore();
    const started = device.initListener();
    await flushPromises();
    backEnd.emit('device-status-changed', statusWith(['newer']));
    answer(statusWith([]));
    await started;
    await flushPromises();
    expect(device.selectedDeviceId).toBe('newer');
    expect(device.deviceInfo).not.toBeNull();
  });

  it('follows events: a new selection refetches, an unchanged one only without information', async () => {
    const device = await startWith(statusWith(['a']));
    backEnd.calls.length = 0;
    backEnd.emit('device-status-changed', statusWith(['a', 'b']));
    await flushPromises();
    expect(commandNames()).toEqual([]);
    backEnd.emit('device-status-changed', statusWith(['a', 'b'], 1));
    expect(device.deviceInfo).toBeNull();
    await flushPromises();
    expect(commandNames()).toEqual(['get_device_info']);
    expect(device.deviceInfo).not.toBeNull();
  });

  it('empties the information and the error when the last key goes, without a command', async () => {
    vi.useFakeTimers();
    backEnd.handle('get_device_status', () => statusWith(['a'])).handle('get_device_info', () => {
      throw 'PIN_REQUIRED: x';
    });
    const device = useDeviceStore();
    await device.initListener();
    expect(device.error).toBe('PIN input is required for this operation.');
    backEnd.calls.length = 0;
    backEnd.emit('device-status-changed', statusWith([]));
    await flushPromises();
    expect([device.isConnected, device.deviceInfo, device.error]).toEqual([false, null, null]);
    expect(commandNames()).toEqual([]);
  });

  it('fetches nothing while the reset wizard runs', async () => {
    const device = await startWith(statusWith(['a']));
    device.isResetting = true;
    backEnd.calls.length = 0;
    backEnd.emit('device-status-changed', statusWith(['b']));
    await flushPromises();
    expect(device.selectedDeviceId).toBe('b');
    expect(device.deviceInfo).toBeNull();
    expect(commandNames()).toEqual([]);
  });

  it('drops an answer and a failure for a key that is no longer selected', async () => {
    const device = await startWith(statusWith(['a']));
    const pending: { answer: (info: unknown) => void; fail: (text: string) => void }[] = [];
    backEnd.handle('get_device_info', () => new Promise((resolve, reject) => pending.push({ answer: resolve, fail: reject })));
    const first = device.fetchDeviceInfo();
    await flushPromises();
    backEnd.emit('device-status-changed', statusWith(['b']));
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
    backEnd.handle('get_device_info', () => {
      throw 'PIN_REQUIRED: x';
    });
    await device.fetchDeviceInfo();
    expect(consoleError).toHaveBeenCalledWith('[DeviceStore] Failed to get device info:', 'PIN_REQUIRED: x');
    expect(device.deviceInfo).toBeNull();
    vi.advanceTimersByTime(6000);
    backEnd.handle('get_device_info', () => {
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
    backEnd.calls.length = 0;
    await device.selectDevice('a');
    expect(commandNames()).toEqual([]);
    backEnd.handle('select_device', () => {
      throw 'SELECTED_DEVICE_GONE: x';
    });
    await device.selectDevice('b');
    expect(device.selectedDeviceId).toBe('a');
    expect(device.error).toContain('can no longer be found');
  });

  it('looks the metadata up again for the selected key', async () => {
    const device = await startWith();
    backEnd.handle('lookup_mds', (args) => ({ description: `Model ${String(args.aaguid)}` }));
    await device.refreshMds();
    expect(device.deviceInfo?.mds).toEqual({ description: 'Model cb69481e-8ff7-4039-93ec-0a2729a154a8' });
  });
});
