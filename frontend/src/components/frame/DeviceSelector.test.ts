import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia, type Pinia } from 'pinia';
import DeviceSelector from './DeviceSelector.vue';
import { createAppI18n } from '../../i18n';
import { vTooltip } from '../../tooltip/directive';
import { tooltipTextOver } from '../../test-support/tooltip-text';
import { infoWith, statusWith } from '../../test-support/device-fixtures';
import { installFakeBackEnd, restoreWebViewTransport } from '../../bridge.fake';
import { useDeviceStore } from '../../stores/device';
import { useKeyStore } from '../../stores/keyStore';
import { useDevModeStore } from '../../stores/devMode';
import { useKittingStore } from '../../stores/kitting';
import { usePlaygroundStore } from '../../stores/playground';

describe('key selector', () => {
  let pinia: Pinia;
  let mounted: VueWrapper | undefined;
  beforeEach(() => {
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => {
    mounted?.unmount();
    mounted = undefined;
    setActivePinia(undefined);
  });

  function mountSelector() {
    const status = statusWith(['a', 'b']);
    Object.assign(useDeviceStore(), { isConnected: true, devices: status.devices, selectedDeviceId: 'a' });
    mounted = mount(DeviceSelector, { attachTo: document.body, global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip } } });
    return mounted;
  }

  // The busy flags that hold the selector, each as its store names it; a flag the store derives
  // is turned on through what it derives from.
  type Store = Record<string, unknown>;
  const busyFlags: [string, string, () => object, (store: Store) => void][] = [
    ['device', 'isLoading', useDeviceStore, (store) => (store.isLoading = true)],
    ['device', 'isResetting', useDeviceStore, (store) => (store.isResetting = true)],
    ['device', 'isEnrollingBio', useDeviceStore, (store) => (store.isEnrollingBio = true)],
    ['device', 'isHealthChecking', useDeviceStore, (store) => (store.isHealthChecking = true)],
    ['ledger', 'isIdentifying', useKeyStore, (store) => (store.isIdentifying = true)],
    ['ledger', 'isRegistering', useKeyStore, (store) => (store.isRegistering = true)],
    ['playground', 'isBusy', usePlaygroundStore, (store) => (store.isBusy = true)],
    ['developer console', 'isExecuting', useDevModeStore, (store) => (store.isExecuting = true)],
    ['bulk setup', 'isProcessing', useKittingStore, (store) => (store.phase = 'processing')],
  ];
  it.each(busyFlags)('cannot be changed while the %s store has %s on, and says why', async (_, flag, store, turnOn) => {
    const selector = mountSelector();
    const select = selector.get('select');
    expect(select.attributes('disabled')).toBeUndefined();
    expect(tooltipTextOver(select.element)).toBe('Select the key to manage (2 connected)');
    turnOn(store() as Store);
    expect((store() as Store)[flag]).toBe(true);
    await selector.vm.$nextTick();
    expect(select.attributes('disabled')).toBeDefined();
    expect(tooltipTextOver(select.element)).toBe('You cannot switch keys while communicating with a key');
    expect(select.attributes('aria-label')).toBe('Select the key to manage (2 connected)');
  });

  it('labels keys by their model names once read, numbering a shared one', async () => {
    const backEnd = installFakeBackEnd();
    const status = statusWith(['a', 'b']);
    status.devices[1]!.productName = 'Key a';
    backEnd.handle('get_device_status', () => status);
    backEnd.handle('get_device_info', () => infoWith({ mds: { description: 'Model A', friendlyNames: {} } }));
    await useDeviceStore().initListener();
    const selector = mount(DeviceSelector, { global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip } } });
    expect(selector.findAll('option').map((option) => option.text())).toEqual(['Model A', 'Key a']);
    restoreWebViewTransport();
  });
});
