import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import DeviceDashboardView from './DeviceDashboardView.vue';
import { createAppI18n } from '../i18n';
import { vTooltip } from '../tooltip/directive';
import { tooltipTextOver } from '../test-support/tooltip-text';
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
    wrapper = mount(DeviceDashboardView, { attachTo: document.body, global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip } } });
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
    expect(tooltipOf('model-certification')).toBe("The model's highest certification level, as recorded in the FIDO Alliance model database.");
    expect(tooltipOf('model-update-available')).toMatch(/^A firmware update has been published for this model\./);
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
    expect(wrapper!.get('[data-testid="key-picture"]').classes()).toContain('border-white/10');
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

  // A failed identification says nothing about the ledger: the key's own failure is shown.
  it.each([
    ['a touch that timed out', 'response_status err = 0x2F CTAP2_ERR_USER_ACTION_TIMEOUT', 'User presence timeout. The security key was not touched in time. Please try again.'],
    ['a back-end text no rule knows', 'キー照合に失敗しました (キーをタッチしてください): gone', 'キー照合に失敗しました (キーをタッチしてください): gone'],
    ['a failure without text', '', 'No matching key record found'],
  ])('shows %s as the identification failure', async (_, failure, shown) => {
    backEnd.handle('identify_connected_key', () => {
      throw failure;
    });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    useKeyStore().registeredKeys = [recordWith({ id: 'r1', nickname: 'Desk' })];
    await show();
    await wrapper!.get('[data-testid="identify-key"]').trigger('click');
    await flushPromises();
    expect(text('identify-alert')).toBe(shown);
  });

  it('shows the PIN policy line, the retries in their colour and the standard message size', async () => {
    await show({ minPinLength: 6, forcePinChange: true, pinRetries: 3, maxMsgSize: 0 });
    expect(text('pin-policy')).toContain('Min PIN Length: 6 chars');
    expect(wrapper!.get('[data-testid="pin-retries"]').classes()).toContain('text-rose-300');
    expect(text('max-msg-size')).toBe('Standard (64 bytes)');
    expect(has('force-change-dot')).toBe(true);
  });

  const tooltipOf = (testId: string) => tooltipTextOver(wrapper!.get(`[data-testid="${testId}"]`).element);

  it('shows nothing without key information', async () => {
    await show();
    useDeviceStore().deviceInfo = null;
    await flushPromises();
    expect(has('screen-dashboard')).toBe(false);
  });

  // Each card's texts for a key, in the order they are shown.
  const cardLines: { name: string; info: Partial<DeviceInfo>; testId: string; texts: string[] }[] = [
    { name: 'retries above three in green', info: { pinRetries: 4 }, testId: 'card-pin', texts: ['Retries Left:', '4'] },
    { name: 'a PIN not set', info: { hasPin: false }, testId: 'card-pin', texts: ['Not Set'] },
    { name: 'a fingerprint sensor', info: { supportsBio: true }, testId: 'card-bio', texts: ['Supported', 'Verify yourself with an enrolled fingerprint instead of the PIN.', 'Sensor:', 'Biometric sensor available'] },
    { name: 'no fingerprint sensor', info: { supportsBio: false }, testId: 'card-bio', texts: ['Not Supported', 'Verify yourself with an enrolled fingerprint instead of the PIN.', 'Sensor:', 'No sensor installed'] },
    { name: 'credential management with a PIN', info: {}, testId: 'card-passkeys', texts: ['Management:', 'CTAP 2.1 Supported'] },
    { name: 'no credential management, with a PIN', info: { supportsCredMgmt: false }, testId: 'card-passkeys', texts: ['Management:', 'CTAP 2.0 or Unsupported'] },
    { name: 'credential management without a PIN', info: { hasPin: false }, testId: 'card-passkeys', texts: ['Management:', 'PIN Required'] },
    { name: 'no resident keys', info: { supportsResidentKey: false }, testId: 'card-passkeys', texts: ['Not Supported'] },
    { name: 'a message size', info: { maxMsgSize: 1200 }, testId: 'card-touch', texts: ['Max Message Size:', '1200 bytes'] },
    { name: 'no message size', info: { maxMsgSize: null }, testId: 'card-touch', texts: ['Max Message Size:', 'Standard (64 bytes)'] },
    { name: 'a U2F-only key: the fingerprint text', info: u2fOnly, testId: 'card-bio', texts: ['Fingerprint authentication is unavailable because this is a U2F (CTAP1) only key.'] },
    { name: 'a U2F-only key: the passkey text', info: u2fOnly, testId: 'card-passkeys', texts: ['Passkeys are unavailable because this is a U2F (CTAP1) only key.'] },
    { name: 'a U2F-only key: the health check', info: u2fOnly, testId: 'health-check-card', texts: ['The health check is not available for U2F (CTAP1)-only keys.'] },
    { name: 'a CTAP2 key: the health check', info: {}, testId: 'health-check-card', texts: ['Checks the PIN, fingerprints, remaining passkey storage and whether the key actually works, and rates each as OK, Caution or Action needed.'] },
  ];
  it.each(cardLines)('says on its card: $name', async ({ info, testId, texts }) => {
    await show(info);
    const shown = wrapper!.get(`[data-testid="${testId}"]`).findAll('span, p').map((element) => element.text());
    let from = 0;
    for (const expected of texts) {
      const at = shown.indexOf(expected, from);
      expect(at, expected).toBeGreaterThanOrEqual(0);
      from = at + 1;
    }
  });

  it('colours the retries green above three', async () => {
    await show({ pinRetries: 4 });
    expect(wrapper!.get('[data-testid="pin-retries"]').classes()).toContain('text-emerald-300');
  });

  it('shows a connected key by its model, with the distinct versions in the version tooltip', async () => {
    await show({ versions: ['U2F_V2', 'FIDO_2_0', 'FIDO_2_1_PRE', 'FIDO_2_1', 'FIDO_2_1'] });
    expect([has('badge-connected'), has('badge-identified'), has('key-model-name'), has('identify-key')]).toEqual([true, false, false, false]);
    expect(text('badge-ctap-version')).toBe('CTAP 2.1');
    expect(tooltipOf('badge-ctap-version')).toBe('Supported versions: CTAP 1 (U2F) / CTAP 2.0 / CTAP 2.1 (Pre) / CTAP 2.1');
    await wrapper!.get('[data-testid="register-key"]').trigger('click');
    expect(wrapper!.emitted('open-register')).toHaveLength(1);
  });

  it('shows a registered key by its nickname above its model, and edits its record', async () => {
    const record = recordWith({ id: 'r1', nickname: 'Desk', colorTag: '#1E90FF', memo: 'Top drawer', tags: ['work', 'spare'] });
    const keyStore = useKeyStore();
    keyStore.registeredKeys = [record];
    keyStore.currentKeyRecord = record;
    await show({ mds: { description: 'Soft Key Model', friendlyNames: {} } });
    expect([text('badge-identified'), text('key-title'), text('key-model-name')]).toEqual(['Registered', 'Desk', 'Soft Key Model']);
    expect(has('badge-connected')).toBe(false);
    expect(text('record-notes')).toBe('メモ:Top drawer#work#spare');
    await wrapper!.get('[data-testid="edit-key"]').trigger('click');
    expect(wrapper!.emitted('edit-key')).toEqual([[record]]);
    expect(has('register-key')).toBe(false);
  });

  it('holds the identify button and shows the prompt while an identification runs', async () => {
    const keyStore = useKeyStore();
    keyStore.registeredKeys = [recordWith({ id: 'r1', nickname: 'Desk' })];
    let answer: (record: unknown) => void = () => {};
    backEnd.handle('identify_connected_key', () => new Promise((resolve) => (answer = resolve)));
    backEnd.handle('get_registered_keys', () => keyStore.registeredKeys);
    await show();
    expect(has('identifying-prompt')).toBe(false);
    await wrapper!.get('[data-testid="identify-key"]').trigger('click');
    expect(backEnd.calls.find((call) => call.cmd === 'identify_connected_key')?.args).toEqual({ pin: null });
    expect(enabled('identify-key')).toBe(false);
    expect(text('identifying-prompt')).toBe('Touch the button or sensor when your key flashes...');
    answer(null);
    await flushPromises();
    expect([enabled('identify-key'), has('identifying-prompt')]).toEqual([true, false]);
  });

  it('marks a model that is not certified, and shows no certification badge then', async () => {
    await show({ mds: { description: 'M', friendlyNames: {}, certification: null, notCertified: true, updateAvailable: false, securityNotices: [] } });
    expect(text('model-not-certified')).toBe('Not FIDO certified');
    expect([has('model-certification'), has('model-update-available'), has('model-security-notices')]).toEqual([false, false, false]);
  });

  it('describes each extension chip to assistive technology, whatever the spelling of its name', async () => {
    await show({ extensions: [' HMAC-Secret ', 'credBlob', 'thirdPartyPayment'] });
    expect(wrapper!.findAll('[data-testid="extension-chip"]').map((chip) => chip.attributes('aria-label'))).toEqual([
      ' HMAC-Secret : HMAC Secret: Derives a secret value per passkey, for example to encrypt data.',
      'credBlob: Credential Blob: Allows storing small arbitrary payloads (up to 32 bytes) bound to a passkey upon creation.',
      'thirdPartyPayment: FIDO2 / CTAP2 or vendor-specific authenticator extension.',
    ]);
    wrapper!.unmount();
    await show({ extensions: [] });
    expect(has('extensions')).toBe(false);
  });

  it('explains the disabled reset of a U2F-only key in its tooltip', async () => {
    await show(u2fOnly);
    expect(tooltipOf('action-reset')).toBe('Factory reset is unavailable because this is a U2F (CTAP1) only key.');
  });
});
