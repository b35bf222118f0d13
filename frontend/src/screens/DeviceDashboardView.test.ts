import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import DeviceDashboardView from './DeviceDashboardView.vue';
import { createAppI18n } from '../i18n';
import { vTooltip } from '../tooltip/directive';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { infoWith } from '../test-support/device-fixtures';
import { recordWith } from '../test-support/ledger-fixtures';
import { useDeviceStore } from '../stores/device';
import { useFrameDialogsStore, keyDialogIds } from '../stores/frameDialogs';
import { useKeyStore } from '../stores/keyStore';
import { useMdsStore } from '../stores/mds';
import type { DeviceInfo } from '../api/device-info';

const u2fOnly: Partial<DeviceInfo> = {
  protocol: 'u2f',
  supportsCtap2: false,
  versions: ['U2F_V2'],
  aaguid: '',
  hasPin: false,
  pinRetries: null,
  supportsCredMgmt: false,
  supportsResidentKey: false,
  supportsAuthnrCfg: false,
  supportsSetMinPinLength: false,
  minPinLength: null,
  extensions: [],
};

describe('key dashboard', () => {
  let pinia: Pinia;
  let backEnd: FakeBackEnd;
  let wrapper: VueWrapper | undefined;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => {
    wrapper?.unmount();
    disposePinia(pinia);
    restoreWebViewTransport();
  });

  async function show(info: Partial<DeviceInfo> = {}, mdsAvailable: boolean | null = true) {
    const device = useDeviceStore();
    device.isConnected = true;
    device.selectedDeviceId = 'a';
    device.deviceInfo = infoWith(info);
    if (mdsAvailable !== null) useMdsStore().status = { available: mdsAvailable };
    wrapper = mount(DeviceDashboardView, { global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip } } });
    await flushPromises();
    return wrapper;
  }

  const has = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`).exists();
  const text = (testId: string) => wrapper!.get(`[data-testid="${testId}"]`).text();
  const enabled = (testId: string) => wrapper!.get(`[data-testid="${testId}"]`).attributes('disabled') === undefined;

  it('disables every key feature of a U2F-only key and says why', async () => {
    await show(u2fOnly);
    expect(has('setup-banner')).toBe(false);
    expect(has('model-metadata')).toBe(false);
    expect(has('u2f-notice')).toBe(true);
    expect(has('badge-u2f-only')).toBe(true);
    for (const action of ['pin', 'passkeys', 'fingerprints', 'options', 'reset']) expect(enabled(`action-${action}`), action).toBe(false);
    expect(enabled('health-check-start')).toBe(false);
    expect(enabled('card-pin')).toBe(false);
    expect(wrapper!.get('[data-testid="card-pin"] [data-role="badge"]').text()).toBe('Unavailable');
    expect(text('pin-retries')).toBe('N/A');
  });

  it('opens the dialog of each enabled card and action by name, and nothing for a disabled one', async () => {
    await show({ supportsBio: true, hasPin: false });
    const dialogs = useFrameDialogsStore();
    const clicks: [string, string][] = [
      ['card-pin', 'pin'],
      ['card-bio', 'fingerprints'],
      ['card-passkeys', 'passkeys'],
      ['action-pin', 'pin'],
      ['action-passkeys', 'passkeys'],
      ['action-fingerprints', 'fingerprints'],
      ['action-options', 'options'],
      ['action-reset', 'reset'],
      ['health-check-start', 'healthCheck'],
      ['setup-banner-start', 'setupWizard'],
    ];
    for (const [testId, dialog] of clicks) {
      keyDialogIds.forEach(dialogs.close);
      await wrapper!.get(`[data-testid="${testId}"]`).trigger('click');
      expect(keyDialogIds.filter((id) => dialogs.isOpen[id]), testId).toEqual([dialog]);
    }
    wrapper!.unmount();
    await show({ supportsCredMgmt: false, supportsBio: false });
    keyDialogIds.forEach(dialogs.close);
    for (const testId of ['card-passkeys', 'card-bio', 'action-passkeys', 'action-fingerprints']) {
      await wrapper!.get(`[data-testid="${testId}"]`).trigger('click');
    }
    expect(keyDialogIds.filter((id) => dialogs.isOpen[id])).toEqual([]);
  });

  it.each([
    ['metadata stored, model not listed', true, 'not-listed'],
    ['no metadata stored', false, 'download-hint'],
    ['metadata status unknown', null, null],
  ] as const)('shows the model database state: %s', async (_, available, state) => {
    await show({}, available);
    expect(has('model-metadata') ? wrapper!.get('[data-testid="model-metadata"]').attributes('data-state') : null).toBe(state);
  });

  it('shows the model entry: certification, update, notices in order', async () => {
    const mds = {
      description: 'Soft Key Model',
      friendlyNames: {},
      icon: null,
      certification: 'FIDO_CERTIFIED_L1',
      notCertified: false,
      updateAvailable: true,
      securityNotices: [
        { status: 'USER_VERIFICATION_BYPASS', effectiveDate: '2024-05-01', authenticatorVersion: 5, url: 'https://example.com/a', certificationDescriptor: null },
        { status: 'REVOKED', effectiveDate: null, authenticatorVersion: null, url: null, certificationDescriptor: null },
      ],
    };
    await show({ mds });
    expect(text('model-certification')).toBe('FIDO Certified Level 1');
    expect(has('model-update-available')).toBe(true);
    expect(wrapper!.findAll('[data-testid="model-security-notices"] li').map((item) => item.text())).toEqual([
      expect.stringMatching(/^A vulnerability .*bypassed has been reported\.Firmware version: 5Reported: 2024-05-01https:\/\/example.com\/a$/),
      'The FIDO Alliance has determined that this model should not be trusted.',
    ]);
    expect(text('key-title')).toBe('Soft Key Model');
    expect(text('fact-usbName')).toBe('Test Key');
  });

  it('emits open-mds from the download hint', async () => {
    await show({}, false);
    await wrapper!.get('[data-testid="model-open-mds"]').trigger('click');
    expect(wrapper!.emitted('open-mds')).toHaveLength(1);
  });

  it('shows texts from the key and the ledger as text, and a record colour only as #RRGGBB style', async () => {
    const keyStore = useKeyStore();
    keyStore.currentKeyRecord = recordWith({ id: 'r', nickname: '<img src=x onerror=alert(1)>', colorTag: 'red;background:url(x)', memo: '<b>memo</b>', tags: ['<i>t</i>'] });
    await show({ productName: '<script>x</script>', extensions: ['<em>ext</em>'] });
    expect(wrapper!.find('img[src="x"], b, i, em, script').exists()).toBe(false);
    expect(text('key-title')).toBe('<img src=x onerror=alert(1)>');
    expect(text('record-notes')).toContain('<b>memo</b>');
    expect(wrapper!.get('[data-testid="key-picture"]').attributes('style')).toBeUndefined();
    keyStore.currentKeyRecord = { ...keyStore.currentKeyRecord!, colorTag: '#1E90FF' };
    await flushPromises();
    expect(wrapper!.get('[data-testid="key-picture"]').attributes('style')).toBe('background-color: #1E90FF18; border-color: #1E90FF60;');
  });

  it('falls back from a metadata icon that fails to load until the icon changes', async () => {
    const mds = { description: 'M', friendlyNames: {}, icon: 'data:image/png;base64,AAAA' };
    await show({ mds });
    await wrapper!.get('[data-testid="key-icon"]').trigger('error');
    expect([has('key-icon'), has('key-symbol')]).toEqual([false, true]);
    useDeviceStore().deviceInfo = infoWith({ mds: { ...mds, icon: 'data:image/png;base64,BBBB' } });
    await flushPromises();
    expect(has('key-icon')).toBe(true);
    useDeviceStore().deviceInfo = infoWith({ mds: { ...mds, icon: 'https://example.com/icon.png' } });
    await flushPromises();
    expect(has('key-icon')).toBe(false);
  });

  it('identifies the key and says what it found', async () => {
    backEnd.handle('identify_connected_key', () => ({ id: 'r1', nickname: 'Desk' }));
    backEnd.handle('get_registered_keys', () => [{ id: 'r1', nickname: 'Desk' }]);
    useKeyStore().registeredKeys = [recordWith({ id: 'r1', nickname: 'Desk' })];
    await show();
    await wrapper!.get('[data-testid="identify-key"]').trigger('click');
    await flushPromises();
    expect(text('identify-alert')).toContain("Identified key 'Desk'");
    expect(text('key-title')).toBe('Desk');
    backEnd.handle('identify_connected_key', () => null);
    await wrapper!.get('[data-testid="identify-key"]').trigger('click');
    await flushPromises();
    expect(text('identify-alert')).toContain('No matching key record found');
  });

  it('shows the PIN policy line, the retries in their colour and the standard message size', async () => {
    await show({ minPinLength: 6, forcePinChange: true, pinRetries: 3, maxMsgSize: 0 });
    expect(text('pin-policy')).toContain('Min PIN Length: 6 chars');
    expect(wrapper!.get('[data-testid="pin-retries"]').classes()).toContain('text-rose-300');
    expect(text('max-msg-size')).toBe('Standard (64 bytes)');
    expect(has('force-change-dot')).toBe(true);
  });
});
