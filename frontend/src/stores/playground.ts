// The playground's session: the credentials registered in this run, with the
// public keys that check later signatures, and the last 20 results. Kept in
// memory only: nothing of it outlives the program.
import { ref } from 'vue';
import { defineStore } from 'pinia';
import { commands } from '../api/commands';
import type {
  PlaygroundAuthenticateRequest,
  PlaygroundAuthenticateResult,
  PlaygroundPinCheckRequest,
  PlaygroundRegisterRequest,
  PlaygroundRegisterResult,
} from '../api/playground-types';
import { playgroundRpId } from '../api/shell-services';
import { mappedFailure, type AlertText } from '../alerts/alert-text';

export const playgroundLogLimit = 20;

export type PlaygroundLogEntry = { id: string; at: string } & (
  | { kind: 'register'; ok: true; result: PlaygroundRegisterResult }
  | { kind: 'authenticate'; ok: true; result: PlaygroundAuthenticateResult }
  | { kind: 'register' | 'authenticate'; ok: false; error: AlertText }
);

type NewEntry = PlaygroundLogEntry extends infer Entry ? (Entry extends unknown ? Omit<Entry, 'id' | 'at'> : never) : never;

export const usePlaygroundStore = defineStore('playground', () => {
  const credentials = ref<PlaygroundRegisterResult[]>([]);
  const log = ref<PlaygroundLogEntry[]>([]);
  const isBusy = ref(false);
  // The relying party the back end works under; the screen only shows it.
  // It cannot change while the program runs, so it is asked for once.
  const rpId = ref<string | null>(null);

  function addLog(entry: NewEntry): PlaygroundLogEntry {
    const logged = { ...entry, id: crypto.randomUUID(), at: new Date().toISOString() } as PlaygroundLogEntry;
    log.value = [logged, ...log.value].slice(0, playgroundLogLimit);
    return logged;
  }

  async function busyWhile<T>(run: () => Promise<T>): Promise<T> {
    isBusy.value = true;
    try {
      return await run();
    } finally {
      isBusy.value = false;
    }
  }

  async function fetchRpId(): Promise<void> {
    if (rpId.value !== null) return;
    try {
      rpId.value = await playgroundRpId();
    } catch (failure) {
      console.error('[Playground] Failed to read the relying party:', failure);
    }
  }

  // A failure goes to the caller, unlogged.
  function checkPinRequirement(request: PlaygroundPinCheckRequest): Promise<boolean> {
    return busyWhile(() => commands.playground_pin_requirement({ request }));
  }

  async function register(request: PlaygroundRegisterRequest): Promise<PlaygroundRegisterResult> {
    return busyWhile(async () => {
      try {
        const result = await commands.playground_register({ request });
        credentials.value = [result, ...credentials.value];
        addLog({ kind: 'register', ok: true, result });
        return result;
      } catch (failure) {
        addLog({ kind: 'register', ok: false, error: mappedFailure(failure) });
        throw failure;
      }
    });
  }

  // The result is logged once the screen knows which account it stands for.
  async function authenticate(request: PlaygroundAuthenticateRequest): Promise<PlaygroundAuthenticateResult> {
    const knownCredentials = credentials.value.map(({ credentialId, publicKey, publicKeyAlg }) => ({
      credentialId,
      publicKey,
      publicKeyAlg,
    }));
    return busyWhile(async () => {
      try {
        return await commands.playground_authenticate({ request: { ...request, knownCredentials } });
      } catch (failure) {
        addLog({ kind: 'authenticate', ok: false, error: mappedFailure(failure) });
        throw failure;
      }
    });
  }

  function recordAuthentication(result: PlaygroundAuthenticateResult, chosen?: number): PlaygroundAuthenticateResult {
    const recorded =
      chosen === undefined
        ? result
        : { ...result, assertions: result.assertions.slice(chosen, chosen + 1), accountCount: result.assertions.length };
    addLog({ kind: 'authenticate', ok: true, result: recorded });
    return recorded;
  }

  function recordAuthenticationError(text: AlertText): void {
    addLog({ kind: 'authenticate', ok: false, error: text });
  }

  function removeCredential(credentialId: string): void {
    credentials.value = credentials.value.filter((credential) => credential.credentialId !== credentialId);
  }

  function clearLog(): void {
    log.value = [];
  }

  return {
    credentials,
    log,
    isBusy,
    rpId,
    fetchRpId,
    checkPinRequirement,
    register,
    authenticate,
    recordAuthentication,
    recordAuthenticationError,
    removeCredential,
    clearLog,
  };
});
