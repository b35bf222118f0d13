// A device store over the fake back end, started with one connected key.
import { vi, type MockInstance } from 'vitest';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { createAppI18n } from '../i18n';
import { useDeviceStore } from '../stores/device';
import type { DeviceInfo } from '../api/device-info';
import type { DeviceStatus } from '../api/device-status';
import { infoWith, statusWith } from './device-fixtures';

export interface DeviceStoreHarness {
  backEnd: FakeBackEnd;
  consoleError: MockInstance<typeof console.error>;
  commandNames(): string[];
  start(status?: DeviceStatus, info?: DeviceInfo): Promise<ReturnType<typeof useDeviceStore>>;
  end(): void;
}

export function deviceStoreHarness(): DeviceStoreHarness {
  const backEnd = installFakeBackEnd();
  const pinia: Pinia = createPinia();
  setActivePinia(pinia);
  createAppI18n('en');
  const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});

  return {
    backEnd,
    consoleError,
    commandNames: () => backEnd.calls.map((call) => call.cmd),
    async start(status = statusWith(['a']), info = infoWith()) {
      backEnd.handle('get_device_status', () => status).handle('get_device_info', () => info);
      const device = useDeviceStore();
      await device.initListener();
      return device;
    },
    end() {
      disposePinia(pinia);
      vi.useRealTimers();
      consoleError.mockRestore();
      restoreWebViewTransport();
    },
  };
}
