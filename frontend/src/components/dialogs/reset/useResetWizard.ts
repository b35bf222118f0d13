// The reset wizard's state: consent, the step the back end reports, the
// outcome, and the subscription to its progress while a wizard runs.
import { computed, ref } from 'vue';
import { events, onEvent } from '../../../api/events';
import { failureText } from '../../../errors/translate-fido-error';
import type { ResetProgress } from '../../../api/reset-types';
import { shownResetError, type ResetStep } from './reset-steps';

// What the wizard reads and calls of the device store.
export interface ResetDeviceStore {
  readonly isConnected: boolean;
  readonly deviceCount: number;
  // The store's wizard command has not returned yet (also after a cancel).
  readonly isResetting: boolean;
  readonly displayName: string;
  // whenReset: called once the key is reset, before the completion is noted.
  startResetWizard(whenReset: () => void): Promise<void>;
  // Never rejects.
  cancelReset(): Promise<void>;
}

// What it reads and calls of the ledger store.
export interface ResetLedgerStore {
  readonly currentKeyRecord: { readonly id: string } | null;
  rememberResetRecord(recordId: string | null): void;
}

export function useResetWizard(device: ResetDeviceStore, ledger: ResetLedgerStore) {
  const consent = ref(false);
  const step = ref<ResetStep>('intro');
  const errorText = ref<string | null>(null);
  const targetName = ref<string | null>(null);
  const running = ref(false);
  let stopProgress: (() => void) | null = null;
  // Each start and each cancel begins a new run; a wizard whose run is over
  // no longer moves the dialog, except to report that the key was reset.
  let run = 0;

  const severalKeys = computed(() => device.deviceCount > 1);
  // A cancelled wizard holds the back end until its command returns; a new
  // start before then would clear the cancel and revive the old wizard.
  const canStart = computed(() => consent.value && !running.value && !device.isResetting && !severalKeys.value);
  const shownError = computed(() => (errorText.value === null ? null : shownResetError(errorText.value)));

  function endProgress(): void {
    stopProgress?.();
    stopProgress = null;
  }

  function open(): void {
    consent.value = false;
    step.value = 'intro';
    errorText.value = null;
    targetName.value = device.displayName || null;
  }

  function followProgress(progress: ResetProgress): void {
    step.value = progress.step;
    if (progress.targetDeviceName) targetName.value = progress.targetDeviceName;
    if (progress.step === 'error') errorText.value = progress.message;
  }

  async function start(): Promise<void> {
    if (!canStart.value) return;
    const thisRun = ++run;
    errorText.value = null;
    running.value = true;
    step.value = device.isConnected ? 'waitingForUnplug' : 'waitingForInsert';
    const record = ledger.currentKeyRecord;
    endProgress();
    const stop = await onEvent(events.resetProgress, followProgress);
    if (thisRun !== run) {
      stop();
      return;
    }
    stopProgress = stop;
    try {
      // Also after a cancel that came too late: the key has been reset.
      await device.startResetWizard(() => ledger.rememberResetRecord(record?.id ?? null));
      step.value = 'success';
    } catch (failure) {
      if (thisRun !== run) return;
      step.value = 'error';
      errorText.value = failureText(failure);
    } finally {
      if (thisRun === run) running.value = false;
    }
  }

  // A cancelled wizard goes back to the introduction; its late failure (the
  // cancellation text) is not shown.
  async function cancel(): Promise<void> {
    if (!running.value) return;
    run++;
    const cancelled = device.cancelReset();
    endProgress();
    running.value = false;
    step.value = 'intro';
    await cancelled;
  }

  // Answers whether the dialog may close: not while a wizard runs.
  function mayClose(): boolean {
    if (running.value) return false;
    endProgress();
    return true;
  }

  // The dialog went away: nothing may go on waiting for a touch unseen.
  function dispose(): void {
    if (running.value) void cancel();
    endProgress();
  }

  return { consent, step, targetName, running, severalKeys, canStart, shownError, open, start, cancel, mayClose, dispose };
}
