// One fingerprint enrolment: the panel's name entry, then the samples the key
// takes while its progress events arrive, and the way out of it.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, ref, type Ref, type UnwrapNestedRefs } from 'vue';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { events, onEvent } from '../../../api/events';
import type { BioEnrollProgress, BioSensorInfo, FingerprintEntry } from '../../../api/fingerprint-types';
import { defaultSampleCount, enrollmentFeedback, enrollmentPercent, type EnrollPhase } from './enrollment-progress';

// What the enrolment reads and calls of the device store.
export interface EnrollmentStore {
  // The store's enrolment command has not returned yet (also after a cancel).
  readonly isEnrollingBio: boolean;
  startBioEnroll(pin: string, friendlyName: string | null): Promise<FingerprintEntry>;
  // Never rejects.
  cancelBioEnroll(): Promise<void>;
}

export interface EnrollmentContext {
  pin: Ref<string>;
  sensorInfo: Ref<BioSensorInfo | null>;
  alert: FeedbackAlertState;
  reloadList(keepMessage: boolean): Promise<void>;
}

// How long the completed state stays before the list returns.
export const completedShownMs = 1_500;

export function useEnrollment(device: EnrollmentStore, context: EnrollmentContext) {
  const panelOpen = ref(false);
  const inSetup = ref(false);
  const name = ref('');
  const phase = ref<EnrollPhase>('waiting_touch');
  const remaining = ref(defaultSampleCount);
  const total = ref(defaultSampleCount);
  const sampleStatus = ref(0);
  const sampleMessage = ref('');
  // This dialog's enrolment command is awaited.
  const enrolling = ref(false);
  let stopProgress: (() => void) | null = null;
  let closeTimer: ReturnType<typeof setTimeout> | null = null;
  // A new opening of the dialog ends the run, so a late answer of an
  // enrolment closed with the dialog moves nothing.
  let run = 0;

  const percent = computed(() => enrollmentPercent(total.value, remaining.value));
  const feedback = computed(() => enrollmentFeedback(sampleStatus.value, sampleMessage.value));
  // A new enrolment waits until the old one has ended in the back end: its
  // start clears the cancel flag, which would revive the cancelled one.
  const canStart = computed(() => !device.isEnrollingBio && !enrolling.value);

  function endProgress(): void {
    stopProgress?.();
    stopProgress = null;
  }

  function clearCloseTimer(): void {
    if (closeTimer !== null) clearTimeout(closeTimer);
    closeTimer = null;
  }

  function showSamples(count: number): void {
    remaining.value = count;
    total.value = count;
    phase.value = 'waiting_touch';
    sampleStatus.value = 0;
    sampleMessage.value = '';
  }

  function closePanel(): void {
    panelOpen.value = false;
    inSetup.value = false;
    name.value = '';
  }

  function reset(): void {
    run++;
    clearCloseTimer();
    endProgress();
    closePanel();
    showSamples(defaultSampleCount);
    enrolling.value = false;
  }

  function openPanel(): void {
    context.alert.clear();
    name.value = '';
    showSamples(context.sensorInfo.value?.maxCaptureSamples || defaultSampleCount);
    panelOpen.value = true;
    inSetup.value = true;
  }

  function followProgress(progress: BioEnrollProgress): void {
    phase.value = progress.phase;
    remaining.value = progress.remainingSamples;
    // A sensor that cannot say keeps the count the panel opened with.
    if (progress.totalSamples > 0) total.value = progress.totalSamples;
    sampleStatus.value = progress.sampleStatus;
    sampleMessage.value = progress.message;
  }

  async function succeed(entry: FingerprintEntry, thisRun: number): Promise<void> {
    phase.value = 'completed';
    context.alert.showSuccess(catalogueText('bioModal.successEnroll', { name: entry.friendlyName }));
    await context.reloadList(true);
    if (thisRun !== run) return;
    closeTimer = setTimeout(() => {
      closeTimer = null;
      closePanel();
    }, completedShownMs);
  }

  async function start(): Promise<void> {
    if (!canStart.value) return;
    const thisRun = ++run;
    inSetup.value = false;
    phase.value = 'waiting_touch';
    sampleStatus.value = 0;
    sampleMessage.value = '';
    context.alert.clear();
    endProgress();
    enrolling.value = true;
    const stop = await onEvent(events.bioEnrollProgress, followProgress);
    if (thisRun !== run) return stop();
    stopProgress = stop;
    try {
      const entry = await device.startBioEnroll(context.pin.value, name.value.trim() || null);
      if (thisRun === run) await succeed(entry, thisRun);
    } catch (failure) {
      console.error('Bio enrollment failed:', failure);
      if (thisRun !== run) return;
      context.alert.showError(failure);
      phase.value = 'failed';
    } finally {
      if (thisRun === run) {
        enrolling.value = false;
        endProgress();
      }
    }
  }

  // Back to the list at once; a running enrolment then fails with the
  // cancellation text, which the list shows.
  async function cancel(): Promise<void> {
    const cancelled = device.cancelBioEnroll();
    endProgress();
    closePanel();
    await cancelled;
  }

  // The dialog is closing: an enrolment left running would hold the key for
  // minutes while every other key command waits.
  function dispose(): void {
    if (enrolling.value) void cancel();
    reset();
  }

  return {
    panelOpen,
    inSetup,
    name,
    phase,
    remaining,
    total,
    feedback,
    percent,
    enrolling,
    canStart,
    reset,
    openPanel,
    start,
    cancel,
    dispose,
  };
}

// The enrolment as the dialog's views read it, refs unwrapped.
export type Enrollment = UnwrapNestedRefs<ReturnType<typeof useEnrollment>>;
