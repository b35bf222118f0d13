// Developer mode, the unlock sequence that switches it on, and the raw CTAP
// console: the command in flight, the last answer or failure, the latest
// keep-alive message and the kept history. The back end holds whether
// developer mode is on; the stored flag follows it, so the frame can draw the
// right tabs before the back end has answered.
import { ref } from 'vue';
import { defineStore } from 'pinia';
import { isRecord } from '../bridge';
import { commands } from '../api/commands';
import { developerModeStatus, lockDeveloperMode, unlockDeveloperMode } from '../api/shell-services';
import type { CtapCommandRequest, CtapCommandResponse } from '../api/ctap-console-types';
import { events, onEvent } from '../api/events';
import { translate } from '../i18n';
import { readStorageFlag, removeStorage, storageKeys, writeStorageFlag } from '../storage';
import { loadHistory, storeHistory, withEntry, type CtapHistoryEntry } from './ctap-history';

// Ten key values typed outside input fields; compared in lower case, so Caps
// Lock does not matter, while Shift records its own value and breaks it.
export const devModeUnlockSequence: readonly string[] = [
  'home',
  'home',
  'end',
  'end',
  'insert',
  'delete',
  'insert',
  'delete',
  'q',
  'm',
];

export interface UnlockKeyPress {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  target: EventTarget | null;
}

function isTypingTarget(target: EventTarget | null): boolean {
  if (typeof HTMLElement === 'undefined' || !(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLSelectElement) return true;
  return target.isContentEditable;
}

// A press with Ctrl, Alt or Meta, or typed into a field, leaves the buffer
// as it was.
export function isIgnoredUnlockKey(press: UnlockKeyPress): boolean {
  return press.ctrlKey || press.altKey || press.metaKey || isTypingTarget(press.target);
}

export interface UnlockProgress {
  buffer: string[];
  complete: boolean;
}

// Appends one key value to the last ones typed. A completed sequence empties
// the buffer, so typing it again starts from nothing.
export function appendUnlockKey(buffer: readonly string[], key: string): UnlockProgress {
  const next = [...buffer, key.toLowerCase()].slice(-devModeUnlockSequence.length);
  const complete =
    next.length === devModeUnlockSequence.length && next.every((value, index) => value === devModeUnlockSequence[index]);
  return { buffer: complete ? [] : next, complete };
}

// A rejection's text as the console shows it: the text itself, else its
// message, else its JSON; a rejection with none of them (undefined, a cycle)
// still shows the common error text, so the error box never stays empty.
function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (isRecord(failure) && typeof failure.message === 'string') return failure.message;
  try {
    return JSON.stringify(failure) ?? translate('common.error');
  } catch {
    return translate('common.error');
  }
}

export const useDevModeStore = defineStore('devMode', () => {
  const isDevMode = ref(readStorageFlag(storageKeys.devModeEnabled));
  // A raw console command is in flight; the key selector counts it as busy.
  const isExecuting = ref(false);
  const keepAliveMessage = ref<string | null>(null);
  const history = ref<CtapHistoryEntry[]>(loadHistory());
  const currentResponse = ref<CtapCommandResponse | null>(null);
  const currentError = ref<string | null>(null);
  let keepaliveSubscription: Promise<unknown> | null = null;

  function setDevMode(enabled: boolean): void {
    isDevMode.value = enabled;
    writeStorageFlag(storageKeys.devModeEnabled, enabled);
  }

  // Takes the back end's word; without an answer the stored flag stays.
  async function followBackEnd(): Promise<void> {
    try {
      setDevMode(await developerModeStatus());
    } catch (failure) {
      console.warn('Developer mode state unavailable:', failure);
    }
  }

  // Switching off needs nothing: the page hides the tools at once, whatever
  // the back end answers.
  function switchOff(): void {
    setDevMode(false);
    lockDeveloperMode().catch((failure: unknown) => console.warn('Developer mode not stored:', failure));
  }

  // Answers whether developer mode was switched on by this call. The back
  // end agrees only when the window itself saw the unlock keys typed.
  async function unlock(): Promise<boolean> {
    if (isDevMode.value) return false;
    try {
      await unlockDeveloperMode();
    } catch (failure) {
      console.warn('Developer mode not unlocked:', failure);
      return false;
    }
    setDevMode(true);
    return true;
  }

  function toggleDevMode(): void {
    if (isDevMode.value) switchOff();
    else void unlock();
  }

  // Keep-alives are not matched to a command: one command runs at a time. A
  // subscription that failed is forgotten, so the next command tries again.
  function subscribeToKeepalives(): Promise<unknown> {
    keepaliveSubscription ??= onEvent(events.ctapKeepalive, (payload) => {
      keepAliveMessage.value = payload.message;
    }).catch((failure: unknown) => {
      keepaliveSubscription = null;
      throw failure;
    });
    return keepaliveSubscription;
  }

  function remember(request: CtapCommandRequest, outcome: { response: CtapCommandResponse } | { error: string }): void {
    history.value = withEntry(history.value, request, outcome);
    storeHistory(history.value);
  }

  // Only a command that was sent joins the history.
  async function execute(request: CtapCommandRequest): Promise<CtapCommandResponse> {
    try {
      const response = (await commands.execute_ctap_command({ request })) as CtapCommandResponse;
      currentResponse.value = response;
      remember(request, { response });
      return response;
    } catch (failure) {
      remember(request, { error: failureText(failure) });
      throw failure;
    }
  }

  async function sendCommand(request: CtapCommandRequest): Promise<CtapCommandResponse> {
    isExecuting.value = true;
    keepAliveMessage.value = null;
    currentError.value = null;
    currentResponse.value = null;
    try {
      await subscribeToKeepalives();
      return await execute(request);
    } catch (failure) {
      currentError.value = failureText(failure);
      throw failure;
    } finally {
      isExecuting.value = false;
      keepAliveMessage.value = null;
    }
  }

  // Shows an entry of the history as if its command had just answered.
  function showEntry(entry: CtapHistoryEntry): void {
    currentResponse.value = entry.response ?? null;
    currentError.value = entry.response ? null : (entry.error ?? null);
  }

  function clearHistory(): void {
    history.value = [];
    currentResponse.value = null;
    currentError.value = null;
    removeStorage(storageKeys.ctapHistory);
  }

  return {
    isDevMode,
    isExecuting,
    keepAliveMessage,
    history,
    currentResponse,
    currentError,
    setDevMode,
    followBackEnd,
    toggleDevMode,
    unlock,
    sendCommand,
    showEntry,
    clearHistory,
  };
});
