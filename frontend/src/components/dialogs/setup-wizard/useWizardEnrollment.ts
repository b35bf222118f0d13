// The wizard's fingerprint step: enrolments one after another with the PIN
// set in this run, their live progress, and the names enrolled so far.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, ref, type Ref } from 'vue';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { events, onEvent } from '../../../api/events';
import type { BioEnrollProgress, BioSensorInfo, FingerprintEntry } from '../../../api/fingerprint-types';
import { defaultSampleCount, enrollmentFeedback, enrollmentPercent } from '../fingerprints/enrollment-progress';

// What the step calls of the device store.
export interface WizardEnrollmentStore {
  getBioSensorInfo(): Promise<BioSensorInfo>;
  startBioEnroll(pin: string, friendlyName: string | null): Promise<FingerprintEntry>;
  // Never rejects.
  cancelBioEnroll(): Promise<void>;
}

export function useWizardEnrollment(device: WizardEnrollmentStore, alert: FeedbackAlertState, pin: Ref<string>) {
  const name = ref('');
  const enrolledNames = ref<string[]>([]);
  const remaining = ref(defaultSampleCount);
  const total = ref(defaultSampleCount);
  const sampleStatus = ref(0);
  const sampleMessage = ref('');
  const enrolling = ref(false);
  let cancelled = false;
  let stopProgress: (() => void) | null = null;

  const percent = computed(() => enrollmentPercent(total.value, remaining.value));
  const feedback = computed(() => enrollmentFeedback(sampleStatus.value, sampleMessage.value));

  function endProgress(): void {
    stopProgress?.();
    stopProgress = null;
  }

  function reset(): void {
    endProgress();
    name.value = '';
    enrolledNames.value = [];
    remaining.value = total.value = defaultSampleCount;
    sampleStatus.value = 0;
    sampleMessage.value = '';
    enrolling.value = false;
  }

  function followProgress(progress: BioEnrollProgress): void {
    remaining.value = progress.remainingSamples;
    if (progress.totalSamples > 0) total.value = progress.totalSamples;
    sampleStatus.value = progress.sampleStatus;
    sampleMessage.value = progress.message;
  }

  async function sampleCount(): Promise<number> {
    try {
      return (await device.getBioSensorInfo()).maxCaptureSamples || defaultSampleCount;
    } catch {
      return defaultSampleCount;
    }
  }

  async function enrol(): Promise<void> {
    if (enrolling.value || pin.value === '') return;
    alert.clear();
    sampleStatus.value = 0;
    sampleMessage.value = '';
    cancelled = false;
    enrolling.value = true;
    try {
      remaining.value = total.value = await sampleCount();
      endProgress();
      stopProgress = await onEvent(events.bioEnrollProgress, followProgress);
      const entry = await device.startBioEnroll(pin.value, name.value.trim() || null);
      enrolledNames.value.push(entry.friendlyName);
      name.value = '';
      alert.showSuccess(catalogueText('setupWizard.fingerprint.success', { name: entry.friendlyName }));
    } catch (failure) {
      if (!cancelled) alert.showError(failure);
    } finally {
      endProgress();
      enrolling.value = false;
    }
  }

  // The running enrolment then fails with the cancellation text, not shown.
  async function cancel(): Promise<void> {
    cancelled = true;
    await device.cancelBioEnroll();
  }

  return { name, enrolledNames, remaining, total, percent, feedback, enrolling, reset, enrol, cancel, endProgress };
}
