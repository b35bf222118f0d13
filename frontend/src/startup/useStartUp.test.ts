import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { defineComponent, h } from 'vue';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { useStartUp } from './useStartUp';
import { createAppI18n } from '../i18n';
import { storedKeys } from '../test-support/stored-literals';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { infoWith, statusWith, unbuiltCommandText } from '../test-support/device-fixtures';
import { recordWith } from '../test-support/ledger-fixtures';
import { useKeyStore } from '../stores/keyStore';
import { useDeviceStore } from '../stores/device';
import { collectUnhandledRejections } from '../test-support/unhandled-rejections';

type StartUp = ReturnType<typeof useStartUp>;

describe('start-up', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;
  let wrapper: VueWrapper | undefined;
  let consoleError: MockInstance<typeof console.error>;

  beforeEach(() => {
    window.localStorage.clear();
    backEnd = installFakeBackEnd();
    // The back end as it stands: status and information work, the ledger and
    // metadata commands answer that they are not built yet.
    backEnd.handle('get_device_status', () => statusWith([])).handle('get_device_info', () => infoWith());
    for (const name of ['get_registered_keys', 'get_ledger_template', 'get_mds_status', 'update_mds']) {
      backEnd.handle(name, () => {
        throw unbuiltCommandText;
      });
    }
    consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    wrapper?.unmount();
    wrapper = undefined;
    disposePinia(pinia);
    restoreWebViewTransport();
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  async function start(options: Partial<Parameters<typeof useStartUp>[0]> = {}, beforeMount = () => {}): Promise<StartUp> {
    let startUp: StartUp | undefined;
    const Root = defineComponent({
      setup() {
        startUp = useStartUp({ showTermsGate: false, ...options });
        return () => h('div');
      },
    });
    pinia = createPinia();
    setActivePinia(pinia);
    beforeMount();
    wrapper = mount(Root, { global: { plugins: [pinia, createAppI18n('en')] } });
    await flushPromises();
    return startUp!;
  }

  const commandNames = () => backEnd.calls.map((call) => call.cmd);

  it('sends the four requests, logs the failed loads without rejecting, and shows the welcome once', async () => {
    const startUp = await start();
    expect(commandNames().sort()).toEqual(['get_device_status', 'get_ledger_template', 'get_mds_status', 'get_registered_keys']);
    expect(consoleError.mock.calls.map((call) => call[0]).sort()).toEqual([
      '[KeyStore] Failed to fetch registered keys:',
      '[KeyStore] Failed to load ledger template:',
      '[MdsStore] Failed to get MDS status:',
    ]);
    expect(startUp.welcomeShown.value).toBe(true);
    expect(window.localStorage.getItem(storedKeys.mdsInitialFetchAttempted)).toMatch(/^\d{4}-\d\d-\d\dT.*Z$/);
    // The metadata status is unknown, so nothing is downloaded.
    expect(commandNames()).not.toContain('update_mds');
  });

  it('asks for the key information when a key is connected at start', async () => {
    backEnd.handle('get_device_status', () => statusWith(['a']));
    await start();
    expect(commandNames()).toContain('get_device_info');
    expect(commandNames().indexOf('get_device_info')).toBeGreaterThan(commandNames().indexOf('get_device_status'));
  });

  it('shows nothing on a later start', async () => {
    window.localStorage.setItem(storedKeys.mdsInitialFetchAttempted, '2026-01-01T00:00:00.000Z');
    const startUp = await start();
    expect(startUp.welcomeShown.value).toBe(false);
  });

  it('downloads the metadata at once when none is stored, and keeps the failure for the welcome', async () => {
    backEnd.handle('get_mds_status', () => ({ available: false }));
    backEnd.handle('update_mds', () => {
      throw 'MDS_NETWORK: 接続できません';
    });
    const startUp = await start();
    expect(commandNames()).toContain('update_mds');
    expect(startUp.welcomeLoading.value).toBe(false);
    expect(startUp.welcomeError.value).toBe('MDS_NETWORK: 接続できません');

    backEnd.handle('update_mds', () => ({ status: { available: true }, updated: true }));
    const retry = startUp.downloadMetadata();
    expect([startUp.welcomeLoading.value, startUp.welcomeError.value]).toEqual([true, null]);
    await retry;
    expect(startUp.welcomeLoading.value).toBe(false);
  });

  it('downloads nothing when metadata is already stored', async () => {
    backEnd.handle('get_mds_status', () => ({ available: true }));
    const startUp = await start();
    expect(startUp.welcomeShown.value).toBe(true);
    expect(commandNames()).not.toContain('update_mds');
  });

  it('sends the requests behind the terms gate and checks the first run only after the agreement', async () => {
    const startUp = await start({ showTermsGate: true });
    expect(commandNames()).toContain('get_device_status');
    expect(startUp.termsGateShown.value).toBe(true);
    expect(startUp.welcomeShown.value).toBe(false);
    expect(window.localStorage.getItem(storedKeys.mdsInitialFetchAttempted)).toBeNull();
    await startUp.termsAgreed();
    expect(startUp.termsGateShown.value).toBe(false);
    expect(startUp.welcomeShown.value).toBe(true);
  });

  it('waits for the start-up requests when the terms are agreed before they settle', async () => {
    let answer: (value: unknown) => void = () => {};
    backEnd.handle('get_mds_status', () => new Promise((resolve) => (answer = resolve)));
    backEnd.handle('update_mds', () => ({ status: { available: true }, updated: false }));
    const startUp = await start({ showTermsGate: true });
    const agreed = startUp.termsAgreed();
    await flushPromises();
    expect(startUp.welcomeShown.value).toBe(false);
    answer({ available: false });
    await agreed;
    expect(startUp.welcomeShown.value).toBe(true);
    expect(commandNames()).toContain('update_mds');
  });

  it('lets a failed subscription reach the log once behind the terms gate, and skips the first-run check', async () => {
    const rejections = collectUnhandledRejections();
    try {
      const startUp = await start({ showTermsGate: true }, () => {
        vi.spyOn(useDeviceStore(), 'initListener').mockRejectedValue('subscription failed');
      });
      await startUp.termsAgreed();
      await flushPromises();
      expect(rejections.reasons).toEqual(['subscription failed']);
      expect(startUp.welcomeShown.value).toBe(false);
    } finally {
      rejections.stop();
    }
  });

  it('does not check the first run when local storage cannot be read', async () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    });
    const startUp = await start();
    expect(startUp.welcomeShown.value).toBe(false);
  });

  describe('reactions to the connected key', () => {
    it('identifies a U2F-only key silently once, and a FIDO2 key not at all', async () => {
      backEnd.handle('identify_connected_key_silent', () => null);
      await start();
      backEnd.emit('device-status-changed', statusWith(['fido2']));
      await flushPromises();
      expect(commandNames()).not.toContain('identify_connected_key_silent');

      backEnd.handle('get_device_info', () => infoWith({ protocol: 'u2f', versions: ['U2F_V2'] }));
      backEnd.emit('device-status-changed', statusWith(['u2f']));
      await flushPromises();
      backEnd.emit('device-status-changed', statusWith(['u2f', 'other']));
      await flushPromises();
      expect(commandNames().filter((name) => name === 'identify_connected_key_silent')).toHaveLength(1);
    });

    it('follows selection, unplugging and disconnection in the ledger', async () => {
      const onSelectedKeyLeft = vi.fn();
      backEnd.handle('get_device_status', () => statusWith(['a', 'b']));
      await start({ onSelectedKeyLeft });
      const keyStore = useKeyStore();
      const record = recordWith({ id: 'r1' });
      keyStore.registeredKeys = [record];
      keyStore.rememberIdentified('b', record);
      expect(onSelectedKeyLeft).not.toHaveBeenCalled();

      backEnd.emit('device-status-changed', statusWith(['a', 'b'], 1));
      await flushPromises();
      expect(keyStore.currentKeyRecord).toEqual(record);
      expect(onSelectedKeyLeft).toHaveBeenCalledTimes(1);

      backEnd.emit('device-status-changed', statusWith(['a']));
      await flushPromises();
      expect(keyStore.currentKeyRecord).toBeNull();
      keyStore.switchToDevice('b');
      expect(keyStore.currentKeyRecord).toBeNull();

      keyStore.currentKeyRecord = record;
      backEnd.emit('device-status-changed', statusWith([]));
      await flushPromises();
      expect(keyStore.currentKeyRecord).toBeNull();
      expect(onSelectedKeyLeft).toHaveBeenCalledTimes(3);
    });
  });
});
