// A key dialog mounted over the device store and a key model behind the fake
// back end, with the key connected and its information read.
import { mount, type VueWrapper } from '@vue/test-utils';
import type { Component } from 'vue';
import type { DeviceInfo } from '../api/device-info';
import { createAppI18n, type Language } from '../i18n';
import { useDeviceStore } from '../stores/device';
import { statusWith } from './device-fixtures';
import { deviceStoreHarness } from './device-store-harness';
import { serveKey, type KeyModel } from './key-model';

export async function keyDialogHarness(key: KeyModel, info: Partial<DeviceInfo> = {}) {
  const harness = deviceStoreHarness();
  serveKey(harness.backEnd, key, info);
  harness.backEnd.handle('get_device_status', () => statusWith(['a']));
  const device = useDeviceStore();
  await device.initListener();
  let wrapper: VueWrapper | null = null;

  return {
    ...harness,
    device,
    mount(component: Component, props: Record<string, unknown> = { isOpen: true }, language: Language = 'en') {
      wrapper = mount(component, { props, attachTo: document.body, global: { plugins: [createAppI18n(language)] } });
      return wrapper;
    },
    end() {
      wrapper?.unmount();
      document.body.innerHTML = '';
      harness.end();
    },
  };
}

export type KeyDialogHarness = Awaited<ReturnType<typeof keyDialogHarness>>;
