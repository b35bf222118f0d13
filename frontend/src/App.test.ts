import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, type Pinia } from 'pinia';
import App from './App.vue';
import { createAppI18n } from './i18n';
import { vTooltip } from './tooltip/directive';
import { storedKeys, currentTermsVersion } from './test-support/stored-literals';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from './bridge.fake';
import { infoWith, statusWith, unbuiltCommandText } from './test-support/device-fixtures';
import { useDeviceStore } from './stores/device';
import { useKeyStore } from './stores/keyStore';
import { useKittingStore } from './stores/kitting';

const unlockSequence = ['Home', 'Home', 'End', 'End', 'Insert', 'Delete', 'Insert', 'Delete', 'q', 'm'];

describe('the frame', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;
  let wrapper: VueWrapper | undefined;
  // The back end's developer mode, and whether it saw the unlock keys typed.
  let backEndDevMode: boolean;
  let keysSeenByTheWindow: boolean;

  beforeEach(() => {
    window.localStorage.clear();
    backEndDevMode = false;
    keysSeenByTheWindow = true;
    backEnd = installFakeBackEnd();
    backEnd.handle('plugin:devmode|status', () => backEndDevMode);
    backEnd.handle('plugin:devmode|unlock', () => {
      if (!keysSeenByTheWindow) throw 'not typed in the window';
      const switched = !backEndDevMode;
      backEndDevMode = true;
      return switched;
    });
    backEnd.handle('plugin:devmode|lock', () => {
      backEndDevMode = false;
      return null;
    });
    backEnd.handle('get_device_status', () => statusWith([])).handle('get_device_info', () => infoWith());
    backEnd.handle('get_registered_keys', () => []).handle('get_ledger_template', () => ({ version: 0, fields: [] }));
    backEnd.handle('get_mds_status', () => ({ available: true }));
    backEnd.handle('write_frontend_log', () => null);
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
  });

  afterEach(() => {
    wrapper?.unmount();
    wrapper = undefined;
    disposePinia(pinia);
    restoreWebViewTransport();
    window.localStorage.clear();
    document.body.innerHTML = '';
  });

  function acceptTermsAndWelcome(): void {
    window.localStorage.setItem(storedKeys.termsAccepted, JSON.stringify({ version: currentTermsVersion, acceptedAt: '2026-10-20T00:00:00.000Z' }));
    window.localStorage.setItem(storedKeys.mdsInitialFetchAttempted, '2026-10-20T00:00:00.000Z');
  }

  async function mountApp(language: 'ja' | 'en' = 'en') {
    pinia = createPinia();
    wrapper = mount(App, {
      attachTo: document.body,
      global: { plugins: [pinia, createAppI18n(language)], directives: { tooltip: vTooltip } },
    });
    await settle();
    return wrapper;
  }

  // Dialogs and the other tabs' screens are loaded when first drawn.
  async function settle(): Promise<void> {
    await flushPromises();
    await vi.dynamicImportSettled();
    await flushPromises();
  }

  const byTestId = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`);
  const tabIds = () => wrapper!.findAll('[data-testid^="tab-"]:not([data-testid^="tab-badge"])').map((tab) => tab.attributes('data-testid'));
  // An alert is drawn only while it has a message; in tests its fade is a stub
  // element that carries the test id whether or not the alert is drawn.
  const notice = (testId: string) => wrapper!.find(`[data-testid="${testId}"][data-alert-type], [data-testid="${testId}"] [data-alert-type]`);
  const activeTab = () => byTestId('main-area').attributes('data-active-tab');

  async function typeKeys(keys: string[]) {
    for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
    await flushPromises();
  }

  describe('terms gate and welcome', () => {
    it('shows the gate at the first start, and after agreeing the welcome once', async () => {
      await mountApp();
      expect(byTestId('terms-gate').exists()).toBe(true);
      expect(byTestId('welcome').exists()).toBe(false);
      const agree = byTestId('terms-agree');
      expect(agree.attributes('disabled')).toBeDefined();
      await byTestId('terms-agree-checkbox').setValue(true);
      expect(agree.attributes('disabled')).toBeUndefined();
      await byTestId('terms-agree-checkbox').setValue(false);
      expect(agree.attributes('disabled')).toBeDefined();
      await byTestId('terms-agree-checkbox').setValue(true);
      await agree.trigger('click');
      await settle();
      expect(byTestId('terms-gate').exists()).toBe(false);
      const stored = JSON.parse(window.localStorage.getItem(storedKeys.termsAccepted) ?? '{}') as Record<string, string>;
      expect(stored.version).toBe(currentTermsVersion);
      expect(stored.acceptedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      expect(byTestId('welcome').exists()).toBe(true);
      expect(byTestId('welcome-mds').attributes('data-state')).toBe('loaded');
      await byTestId('welcome-start').trigger('click');
      expect(byTestId('welcome').exists()).toBe(false);
    });

    it('shows neither at a later start', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      expect(byTestId('terms-gate').exists()).toBe(false);
      expect(byTestId('welcome').exists()).toBe(false);
    });

    it.each([
      ['an older version', JSON.stringify({ version: '2020-01-01', acceptedAt: '2020-01-01T00:00:00.000Z' })],
      ['malformed JSON', '{version'],
    ])('shows the gate again for a stored acceptance of %s', async (_name, stored) => {
      window.localStorage.setItem(storedKeys.termsAccepted, stored);
      await mountApp();
      expect(byTestId('terms-gate').exists()).toBe(true);
    });

    it('declining ends the program; a failing exit gives the buttons back', async () => {
      backEnd.handle('exit_app', () => {
        throw 'exit failed';
      });
      const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
      await mountApp();
      await byTestId('terms-agree-checkbox').setValue(true);
      await byTestId('terms-decline').trigger('click');
      await flushPromises();
      expect(backEnd.calls.map((call) => call.cmd)).toContain('exit_app');
      expect(consoleError).toHaveBeenCalledWith('Failed to exit app:', 'exit failed');
      expect(byTestId('terms-decline').attributes('disabled')).toBeUndefined();
      expect(byTestId('terms-agree').attributes('disabled')).toBeUndefined();
    });

    it('switching the language in the gate changes its text at once and is stored', async () => {
      await mountApp('ja');
      expect(byTestId('terms-text').text()).toContain('第1条');
      await byTestId('terms-language-select').setValue('en');
      expect(byTestId('terms-text').text()).toContain('Article 1');
      expect(byTestId('terms-agree').text()).toBe('Agree and start');
      expect(window.localStorage.getItem(storedKeys.locale)).toBe('en');
    });
  });

  describe('language', () => {
    it('switching to English in the header changes the frame texts', async () => {
      acceptTermsAndWelcome();
      await mountApp('ja');
      expect(byTestId('tab-settings').text()).toBe('キー設定');
      expect(byTestId('status-text').text()).toBe('キー未接続');
      await byTestId('language-select').setValue('en');
      expect(byTestId('tab-settings').text()).toBe('Key Settings');
      expect(byTestId('status-text').text()).toBe('No Key Connected');
      expect(byTestId('app-subtitle').text()).toBe('FIDO Security Key Management Tool');
    });
  });

  describe('developer mode', () => {
    it('the sequence lists the Developer Tools tab and shows the notice once', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      expect(tabIds()).not.toContain('tab-dev-console');
      await typeKeys(unlockSequence);
      expect(tabIds()).toContain('tab-dev-console');
      expect(notice('dev-mode-notice').text()).toContain('Developer Mode Unlocked');
      expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe('true');
      await notice('dev-mode-notice').find('[data-testid="feedback-alert-close"]').trigger('click');
      await typeKeys(unlockSequence);
      expect(notice('dev-mode-notice').exists()).toBe(false);
      expect(backEndDevMode).toBe(true);
    });

    it('keys the window did not see (a script\'s events) switch nothing on', async () => {
      acceptTermsAndWelcome();
      keysSeenByTheWindow = false;
      await mountApp();
      await typeKeys(unlockSequence);
      expect(tabIds()).not.toContain('tab-dev-console');
      expect(notice('dev-mode-notice').exists()).toBe(false);
      expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe('false');
    });

    const followed: [string, string, boolean][] = [
      ['on', 'false', true],
      ['off', 'true', false],
    ];
    it.each(followed)('the stored flag follows the back end, which holds it %s', async (_, stored, held) => {
      acceptTermsAndWelcome();
      window.localStorage.setItem(storedKeys.devModeEnabled, stored);
      backEndDevMode = held;
      await mountApp();
      expect(tabIds().includes('tab-dev-console')).toBe(held);
      expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe(String(held));
    });

    it('brings the page to its top, where the notice stands, when the sequence unlocks it', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      const scrollTo = vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
      await typeKeys(unlockSequence);
      expect(notice('dev-mode-notice').exists()).toBe(true);
      expect(scrollTo).toHaveBeenLastCalledWith({ top: 0, left: 0, behavior: 'instant' });
    });

    it('the DEV button switches it off and leaves the Developer Tools tab for Key Settings', async () => {
      acceptTermsAndWelcome();
      window.localStorage.setItem(storedKeys.devModeEnabled, 'true');
      backEndDevMode = true;
      await mountApp();
      await byTestId('tab-dev-console').trigger('click');
      expect(activeTab()).toBe('dev-console');
      await byTestId('tool-dev-mode').trigger('click');
      expect(activeTab()).toBe('settings');
      expect(tabIds()).not.toContain('tab-dev-console');
      expect(byTestId('tool-dev-mode').exists()).toBe(false);
      expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe('false');
      await flushPromises();
      expect(backEndDevMode).toBe(false);
    });
  });

  describe('navigation', () => {
    it('each tab shows its screen and the page starts at the top', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      expect(byTestId('screen-no-device').exists()).toBe(true);
      const scrollTo = vi.mocked(window.scrollTo);
      scrollTo.mockClear();
      await byTestId('tab-glossary').trigger('click');
      await flushPromises();
      expect(activeTab()).toBe('glossary');
      expect(byTestId('tab-glossary').attributes('aria-current')).toBe('page');
      expect(byTestId('tab-settings').attributes('aria-current')).toBeUndefined();
      expect(scrollTo).toHaveBeenCalledWith({ top: 0, left: 0, behavior: 'instant' });
      expect(scrollTo.mock.calls.length).toBeGreaterThanOrEqual(2);
    });

    it('leaving a running bulk setup asks first', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      await byTestId('tab-kitting').trigger('click');
      useKittingStore().phase = 'waitingKey';
      await byTestId('tab-docs').trigger('click');
      await settle();
      expect(activeTab()).toBe('kitting');
      expect(byTestId('kitting-leave-dialog').exists()).toBe(true);
      await byTestId('kitting-leave-cancel').trigger('click');
      expect(byTestId('kitting-leave-dialog').exists()).toBe(false);
      expect(activeTab()).toBe('kitting');
      expect(useKittingStore().isRunning).toBe(true);
      await byTestId('tab-docs').trigger('click');
      await byTestId('kitting-leave-confirm').trigger('click');
      expect(activeTab()).toBe('docs');
      expect(useKittingStore().isRunning).toBe(false);
    });

    it('shows the spinner on Key Settings while the key information loads, and other screens at once', async () => {
      acceptTermsAndWelcome();
      let answer: (value: unknown) => void = () => {};
      backEnd.handle('get_device_status', () => statusWith(['a']));
      backEnd.handle('get_device_info', () => new Promise((resolve) => (answer = resolve)));
      await mountApp();
      expect(byTestId('screen-loading').exists()).toBe(true);
      expect(byTestId('refresh-device-info').attributes('disabled')).toBeDefined();
      expect(byTestId('refresh-device-info').find('svg').classes()).toContain('animate-spin');
      await byTestId('tab-inventory').trigger('click');
      await settle();
      expect(byTestId('screen-inventory').exists()).toBe(true);
      await byTestId('tab-settings').trigger('click');
      answer(infoWith());
      await flushPromises();
      expect(byTestId('screen-dashboard').exists()).toBe(true);
      expect(byTestId('status-ctap-version').text()).toBe('CTAP 2.1');
      expect(byTestId('refresh-device-info').attributes('disabled')).toBeUndefined();
    });
  });

  describe('sidebar', () => {
    it('collapsed, it hides labels and badges and names each tab by its label; the state is stored', async () => {
      acceptTermsAndWelcome();
      backEnd.handle('get_registered_keys', () => [{ id: 'r1', nickname: 'Desk' }, { id: 'r2', nickname: 'Spare' }]);
      await mountApp();
      expect(byTestId('tab-badge-inventory').text()).toBe('2');
      expect(byTestId('tab-inventory').attributes('aria-label')).toBeUndefined();
      await byTestId('sidebar-toggle').trigger('click');
      expect(byTestId('sidebar').attributes('data-collapsed')).toBe('true');
      expect(byTestId('sidebar-toggle').attributes('aria-expanded')).toBe('false');
      expect(byTestId('tab-badge-inventory').exists()).toBe(false);
      expect(byTestId('tab-inventory').text()).toBe('');
      expect(byTestId('tab-inventory').attributes('aria-label')).toBe('Key Management');
      expect(window.localStorage.getItem(storedKeys.sidebarCollapsed)).toBe('true');
    });

    it('drops the inventory badge when the last record goes', async () => {
      acceptTermsAndWelcome();
      backEnd.handle('get_registered_keys', () => [{ id: 'r1', nickname: 'Desk' }]);
      await mountApp();
      expect(byTestId('tab-badge-inventory').text()).toBe('1');
      useKeyStore().registeredKeys = [];
      await flushPromises();
      expect(byTestId('tab-badge-inventory').exists()).toBe(false);
    });

    it('opens the permission guide and About from the tools', async () => {
      acceptTermsAndWelcome();
      backEnd.handle('plugin:app|name', () => 'Zevrin Ostrel').handle('plugin:app|version', () => '1.0.0');
      await mountApp();
      await byTestId('tool-permission-guide').trigger('click');
      await settle();
      expect(byTestId('permission-guide').exists()).toBe(true);
      await byTestId('permission-guide').find('[data-testid="dialog-close-cross"]').trigger('click');
      await byTestId('tool-about').trigger('click');
      await settle();
      expect(byTestId('about-version').text()).toBe('1.0.0');
    });
  });

  describe('header', () => {
    it('shows the key selector only with two or more keys, and selects through it', async () => {
      acceptTermsAndWelcome();
      backEnd.handle('get_device_status', () => statusWith(['a']));
      backEnd.handle('select_device', (args) => statusWith(['a', 'b'], args.deviceId === 'b' ? 1 : 0));
      await mountApp();
      expect(byTestId('status-pill').attributes('data-connected')).toBe('true');
      expect(byTestId('device-selector').exists()).toBe(false);
      backEnd.emit('device-status-changed', statusWith(['a', 'b']));
      await flushPromises();
      const selector = byTestId('device-selector');
      expect(selector.findAll('option').map((option) => option.text())).toEqual(['Key a', 'Key b']);
      expect(selector.attributes('aria-label')).toBe('Select the key to manage (2 connected)');
      await selector.setValue('b');
      await flushPromises();
      expect(backEnd.calls.find((call) => call.cmd === 'select_device')?.args).toEqual({ deviceId: 'b' });
      expect(useDeviceStore().selectedDeviceId).toBe('b');
    });

    it('disables the refresh without a key', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      expect(byTestId('refresh-device-info').attributes('disabled')).toBeDefined();
      expect(byTestId('status-pill').attributes('data-connected')).toBe('false');
    });
  });

  describe('notices', () => {
    it('shows a failure of the key information with the permission guide and a retry', async () => {
      acceptTermsAndWelcome();
      vi.spyOn(console, 'error').mockImplementation(() => {});
      backEnd.handle('get_device_status', () => statusWith(['a']));
      backEnd.handle('get_device_info', () => {
        throw unbuiltCommandText;
      });
      await mountApp();
      const failure = notice('device-error');
      expect(failure.text()).toContain(unbuiltCommandText);
      const [guide, retry] = failure.findAll('button');
      await guide!.trigger('click');
      expect(byTestId('permission-guide').exists()).toBe(true);
      backEnd.handle('get_device_info', () => infoWith());
      await retry!.trigger('click');
      await flushPromises();
      expect(notice('device-error').exists()).toBe(false);
    });

    it('names the ledger record after a reset when one was remembered', async () => {
      acceptTermsAndWelcome();
      backEnd.handle('get_registered_keys', () => [{ id: 'r1', nickname: 'Desk' }]);
      await mountApp();
      const keyStore = useKeyStore();
      keyStore.rememberResetRecord('r1');
      useDeviceStore().resetCompletedAt = 1000;
      await flushPromises();
      expect(notice('reset-notice').text()).toContain('Factory Reset Complete');
      expect(notice('reset-notice').text()).toContain('keep the ledger information of "Desk"');
      keyStore.rememberResetRecord(null);
      useDeviceStore().resetCompletedAt = 2000;
      await flushPromises();
      expect(notice('reset-notice').text()).toContain('All PINs, passkeys, and fingerprints have been erased.');
    });

    it('shows the already-registered notice until it is closed', async () => {
      acceptTermsAndWelcome();
      await mountApp();
      useKeyStore().showAlreadyRegisteredNotice('Desk');
      await flushPromises();
      expect(notice('already-registered-notice').text()).toContain("already registered as 'Desk'");
      await notice('already-registered-notice').find('[data-testid="feedback-alert-close"]').trigger('click');
      expect(notice('already-registered-notice').exists()).toBe(false);
    });
  });
});
