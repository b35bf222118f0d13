// A key dialog mounted over the device store and a key model behind the fake
// back end, with the key connected and its information read.
import type { DeviceInfo } from '../api/device-info';
import { useDeviceStore } from '../stores/device';
import { statusWith } from './device-fixtures';
import { deviceStoreHarness } from './device-store-harness';
import { dialogMounter } from './dialog-mounter';
import { serveKey, type KeyModel } from './key-model';

export async function keyDialogHarness(key: KeyModel, info: Partial<DeviceInfo> = {}) {
  const harness = deviceStoreHarness();
  serveKey(harness.backEnd, key, info);
  harness.backEnd.handle('get_device_status', () => statusWith(['a']));
  const device = useDeviceStore();
  await device.initListener();

  return { ...harness, device, ...dialogMounter(harness.end) };
}

export type KeyDialogHarness = Awaited<ReturnType<typeof keyDialogHarness>>;
