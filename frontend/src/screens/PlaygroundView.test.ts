import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia, type Pinia } from 'pinia';
import PlaygroundView from './PlaygroundView.vue';
import { createAppI18n } from '../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { useDeviceStore } from '../stores/device';
import { usePlaygroundStore } from '../stores/playground';
import { infoWith } from '../test-support/device-fixtures';

const flags = { userPresent: true, userVerified: false, attestedCredentialData: true, extensionData: false };
const registered = {
  userName: 'alice',
  userId: '00',
  credentialId: 'aa11',
  publicKey: '04ff',
  publicKeyAlg: -7,
  publicKeyType: 'ES256',
  userVerification: 'preferred',
  residentKeyRequirement: 'discouraged',
  attestation: 'none',
  userVerificationSatisfied: true,
  residentKey: false,
  aaguid: '',
  fmt: 'none',
  attestationType: 'none',
  attestationAlg: 0,
  attestationVerified: null,
  attestationSubject: null,
  attestationCertCount: 0,
  flags,
  signCount: 0,
  extensions: [],
  elapsedMs: 5,
};
const assertion = (credentialId: string, userName = '') => ({
  credentialId,
  userId: '',
  userName,
  userDisplayName: '',
  userVerificationSatisfied: true,
  flags,
  signCount: 1,
  signature: '30',
  signatureVerified: true,
  rpIdHashMatches: true,
  authData: '',
  extensions: [],
});

describe('playground screen', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;
  let view: VueWrapper;

  beforeEach(() => {
    backEnd = installFakeBackEnd().handle('plugin:app|playground_rp_id', () => 'rp.example.test');
    pinia = createPinia();
    setActivePinia(pinia);
    const device = useDeviceStore();
    device.isConnected = true;
    device.deviceInfo = infoWith();
    view = mount(PlaygroundView, { attachTo: document.body, global: { plugins: [pinia, createAppI18n('en')] } });
  });
  afterEach(() => {
    view.unmount();
    document.body.innerHTML = '';
    restoreWebViewTransport();
  });

  const byTestId = (id: string) => view.find(`[data-testid="${id}"]`);
  const pinDialog = () => document.querySelector('[data-testid="playground-pin-dialog"]');
  const alertText = () => byTestId('playground-alert').text();
  const sent = (name: string) => backEnd.calls.filter((call) => call.cmd === name).map((call) => call.args.request);

  async function typeName(name: string) {
    await byTestId('playground-user-name').setValue(name);
  }

  async function submitPin(pin: string) {
    const input = document.querySelector<HTMLInputElement>('[data-testid="playground-pin-input"]')!;
    input.value = pin;
    input.dispatchEvent(new Event('input'));
    document.querySelector<HTMLButtonElement>('[data-testid="playground-pin-submit"]')!.click();
    await flushPromises();
  }

  it('asks for the PIN the key needs, refuses a blank one, and registers with the trimmed name', async () => {
    backEnd.handle('playground_pin_requirement', () => true).handle('playground_register', () => registered);
    await typeName('  alice ');
    await byTestId('playground-register').trigger('click');
    await flushPromises();
    expect(pinDialog()).not.toBeNull();
    await submitPin('   ');
    expect(pinDialog()?.textContent).toContain('Please enter your PIN');
    await submitPin(' 1234 ');
    expect(sent('playground_pin_requirement')).toEqual([{ operation: 'register', userVerification: 'preferred', residentKey: 'discouraged' }]);
    expect(sent('playground_register')).toEqual([
      { userName: 'alice', userVerification: 'preferred', residentKey: 'discouraged', attestation: 'none', algorithms: ['eddsa', 'es256'], excludeCredentials: [], pin: '1234' },
    ]);
    expect(alertText()).toContain('Registration succeeded.');
    expect(usePlaygroundStore().credentials).toHaveLength(1);
  });

  it('opens the PIN dialog on PIN_REQUIRED and again, with the message, on a wrong PIN', async () => {
    backEnd.handle('playground_pin_requirement', () => false).handle('playground_register', () => {
      throw 'PIN_REQUIRED: この操作にはPINの入力が必要です。';
    });
    await typeName('bob');
    await byTestId('playground-register').trigger('click');
    await flushPromises();
    expect(pinDialog()).not.toBeNull();
    backEnd.handle('playground_register', () => {
      throw 'PIN_INVALID: PINが正しくありません。';
    });
    await submitPin('0000');
    expect(pinDialog()?.textContent).toContain('Incorrect PIN.');
    expect(usePlaygroundStore().log.map((entry) => entry.ok)).toEqual([false, false]);
  });

  it('shows the relying party the back end works under, asked for once', async () => {
    await flushPromises();
    expect(byTestId('playground-rp-id').text()).toBe('RP ID: rp.example.test (fixed)');
    view.unmount();
    view = mount(PlaygroundView, { attachTo: document.body, global: { plugins: [pinia, createAppI18n('en')] } });
    await flushPromises();
    expect(byTestId('playground-rp-id').text()).toBe('RP ID: rp.example.test (fixed)');
    expect(backEnd.calls.filter((call) => call.cmd === 'plugin:app|playground_rp_id')).toHaveLength(1);
  });

  it('refuses an unknown username and a registration without algorithm before asking the key', async () => {
    await typeName('carol');
    await byTestId('playground-authenticate').trigger('click');
    expect(alertText()).toContain('No credential is registered for "carol"');
    await byTestId('playground-advanced').trigger('click');
    await byTestId('playground-algorithm-eddsa').trigger('change');
    await byTestId('playground-algorithm-es256').trigger('change');
    await byTestId('playground-register').trigger('click');
    expect(alertText()).toBe('Please select at least one public key algorithm');
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['plugin:app|playground_rp_id']);
  });

  it('lets the user choose among several passkeys, and logs a canceled choice', async () => {
    const result = { rpId: 'rp', challenge: '00', discoverable: true, userVerification: 'preferred', elapsedMs: 3, assertions: [assertion('a1', 'ann'), assertion('b2', 'ben'), assertion('c3')] };
    backEnd.handle('playground_pin_requirement', () => false).handle('playground_authenticate', () => result);
    await byTestId('playground-passkey').trigger('click');
    await flushPromises();
    const accounts = () => [...document.querySelectorAll('[data-testid="playground-account-chooser"] [data-account]')];
    const texts = accounts().map((button) => button.textContent ?? '');
    expect(texts).toHaveLength(3);
    expect(texts[0]).toMatch(/^\s*Aann/);
    expect(texts[2]).toContain('Unnamed account');
    expect(document.activeElement).toBe(accounts()[0]);
    (accounts()[1] as HTMLButtonElement).click();
    await flushPromises();
    const [chosen] = usePlaygroundStore().log;
    expect(chosen).toMatchObject({ kind: 'authenticate', ok: true, result: { accountCount: 3, assertions: [{ credentialId: 'b2' }] } });
    expect(alertText()).toContain('Authentication succeeded as ben.');

    await byTestId('playground-passkey').trigger('click');
    await flushPromises();
    document.querySelector<HTMLButtonElement>('[data-testid="playground-account-chooser"] [data-testid="dialog-close-cross"]')!.click();
    await flushPromises();
    expect(usePlaygroundStore().log[0]).toMatchObject({ kind: 'authenticate', ok: false });
    expect(byTestId('playground-log-authenticate').text()).toContain('Authentication was canceled because no account was chosen.');
    expect(sent('playground_authenticate')[0]).toMatchObject({ allowCredentials: [], knownCredentials: [] });
  });

  it.each([
    {
      operation: 'register',
      command: 'playground_register',
      reply: { ...registered, userVerification: 'required', userVerificationSatisfied: false },
      warning: 'no user verification was performed even though User Verification is Required',
    },
    {
      operation: 'passkey',
      command: 'playground_authenticate',
      reply: { rpId: 'rp', challenge: '00', discoverable: true, userVerification: 'required', elapsedMs: 3, assertions: [{ ...assertion('a1'), userVerificationSatisfied: false }] },
      warning: 'some checks failed',
    },
  ])('marks a $operation without the UV flag under Required as NG', async ({ operation, command, reply, warning }) => {
    backEnd.handle('playground_pin_requirement', () => false).handle(command, () => reply);
    await typeName('alice');
    await byTestId(`playground-${operation}`).trigger('click');
    await flushPromises();
    expect(alertText()).toContain(warning);
    const verdicts = view.findAll('[data-testid="playground-verdict"]').map((badge) => badge.text());
    expect(verdicts).toContain('User verification: NG');
  });

  it('keeps the form disabled for a U2F-only key', async () => {
    useDeviceStore().deviceInfo = infoWith({ protocol: 'u2f' });
    await flushPromises();
    expect(byTestId('playground-u2f').exists()).toBe(true);
    expect(byTestId('playground-register').attributes('disabled')).toBeDefined();
  });
});
