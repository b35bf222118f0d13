import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { usePlaygroundStore, type PlaygroundLogEntry } from './playground';
import { textOf } from '../alerts/alert-text';
import { appI18n } from '../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import type { PlaygroundAuthenticateResult, PlaygroundRegisterResult } from '../api/playground-types';

function registered(userName: string, credentialId: string): Partial<PlaygroundRegisterResult> {
  return { userName, credentialId, publicKey: `key-${credentialId}`, publicKeyAlg: -8, userVerificationSatisfied: true };
}

const authenticated = (ids: string[]): Partial<PlaygroundAuthenticateResult> => ({
  discoverable: true,
  assertions: ids.map((credentialId) => ({ credentialId }) as PlaygroundAuthenticateResult['assertions'][number]),
});

// The failure line of an entry, as the log draws it in the language shown now.
function errorText(entry: PlaygroundLogEntry): string | null {
  return entry.ok ? null : textOf(entry.error);
}

const registration = { userName: 'alice', userVerification: 'preferred', residentKey: 'discouraged', attestation: 'none', algorithms: ['es256'], excludeCredentials: [] };

describe('playground store', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => {
    disposePinia(pinia);
    restoreWebViewTransport();
  });

  it('keeps registered credentials newest first and sends them as known credentials', async () => {
    const playground = usePlaygroundStore();
    for (const id of ['aa', 'bb']) {
      backEnd.handle('playground_register', () => registered('alice', id));
      await playground.register(registration);
    }
    expect(playground.credentials.map((credential) => credential.credentialId)).toEqual(['bb', 'aa']);
    backEnd.handle('playground_authenticate', () => authenticated(['aa']));
    await playground.authenticate({ userVerification: 'preferred', allowCredentials: [{ credentialId: 'aa' }] });
    expect(backEnd.calls.at(-1)?.args).toEqual({
      request: {
        userVerification: 'preferred',
        allowCredentials: [{ credentialId: 'aa' }],
        knownCredentials: [
          { credentialId: 'bb', publicKey: 'key-bb', publicKeyAlg: -8 },
          { credentialId: 'aa', publicKey: 'key-aa', publicKeyAlg: -8 },
        ],
      },
    });
    // An authentication is logged only once recorded.
    expect(playground.log.map((entry) => entry.kind)).toEqual(['register', 'register']);
  });

  it('logs failures translated and passes them on; the PIN check logs nothing', async () => {
    const playground = usePlaygroundStore();
    backEnd.handle('playground_register', () => {
      throw 'PIN_INVALID: PINが正しくありません。';
    });
    await expect(playground.register(registration)).rejects.toBe('PIN_INVALID: PINが正しくありません。');
    backEnd.handle('playground_authenticate', () => {
      throw 'PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。';
    });
    await expect(playground.authenticate({ userVerification: 'preferred', allowCredentials: [] })).rejects.toMatch(
      'PLAYGROUND_NO_PASSKEY',
    );
    backEnd.handle('playground_pin_requirement', () => {
      throw 'SELECTED_DEVICE_GONE: x';
    });
    await expect(playground.checkPinRequirement({ operation: 'register', userVerification: 'preferred' })).rejects.toMatch(
      'SELECTED_DEVICE_GONE',
    );
    expect(playground.log).toHaveLength(2);
    expect(playground.log[0]).toMatchObject({ kind: 'authenticate', ok: false });
    // The text shown to the user, not the back end's.
    expect(playground.log[1]).toMatchObject({ kind: 'register', ok: false });
    expect(errorText(playground.log[1]!)).toBe('Incorrect PIN. Please check your remaining retry attempts.');
    appI18n().global.locale.value = 'ja';
    expect(errorText(playground.log[1]!)).toBe('PINが正しくありません。残りの試行回数にご注意ください。');
    expect(playground.credentials).toEqual([]);
    expect(playground.isBusy).toBe(false);
  });

  it('records a chosen account with the number the key returned', () => {
    const playground = usePlaygroundStore();
    const recorded = playground.recordAuthentication(authenticated(['aa', 'bb', 'cc']) as PlaygroundAuthenticateResult, 1);
    expect(recorded.assertions.map((assertion) => assertion.credentialId)).toEqual(['bb']);
    expect(recorded.accountCount).toBe(3);
    const whole = playground.recordAuthentication(authenticated(['aa']) as PlaygroundAuthenticateResult);
    expect(whole.accountCount).toBeUndefined();
    playground.recordAuthenticationError('canceled');
    expect(playground.log.map((entry) => entry.ok)).toEqual([false, true, true]);
  });

  it('keeps 20 log entries, the newest first, and clearing the log keeps the credentials', async () => {
    const playground = usePlaygroundStore();
    backEnd.handle('playground_register', () => registered('alice', 'aa'));
    await playground.register(registration);
    for (let index = 1; index <= 20; index += 1) playground.recordAuthenticationError(`failure ${index}`);
    expect(playground.log).toHaveLength(20);
    expect(playground.log[0]).toMatchObject({ ok: false, error: 'failure 20' });
    expect(playground.log.at(-1)).toMatchObject({ ok: false, error: 'failure 1' });
    expect(new Set(playground.log.map((entry) => entry.id)).size).toBe(20);
    playground.clearLog();
    expect(playground.log).toEqual([]);
    expect(playground.credentials).toHaveLength(1);
  });

  it('removes a credential by its exact id only', async () => {
    const playground = usePlaygroundStore();
    for (const id of ['aa', 'bb']) {
      backEnd.handle('playground_register', () => registered('alice', id));
      await playground.register(registration);
    }
    playground.removeCredential('AA');
    playground.removeCredential('bb');
    expect(playground.credentials.map((credential) => credential.credentialId)).toEqual(['aa']);
  });

  it('is busy while a command runs', async () => {
    const playground = usePlaygroundStore();
    let answer: (value: boolean) => void = () => {};
    backEnd.handle('playground_pin_requirement', () => new Promise<boolean>((resolve) => (answer = resolve)));
    const check = playground.checkPinRequirement({ operation: 'authenticate', userVerification: 'preferred' });
    await Promise.resolve();
    expect(playground.isBusy).toBe(true);
    answer(true);
    await expect(check).resolves.toBe(true);
    expect(playground.isBusy).toBe(false);
  });
});
