// The health check dialog's state: the phase, the step the back end reports
// while it examines the key, the PIN typed for one run and the report.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, ref } from 'vue';
import { events, onEvent } from '../../../api/events';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import type { HealthCheckReport, ProgressStep } from './health-report';

export type HealthCheckPhase = 'intro' | 'running' | 'result';

// What the dialog reads and calls of the device store.
export interface HealthCheckDevice {
  readonly deviceInfo: { hasPin: boolean; forcePinChange: boolean | null; pinRetries: number | null } | null;
  readonly selectedDeviceId: string | null;
  runHealthCheck(pin?: string | null, registeredRecordId?: string | null): Promise<unknown>;
}

// What it reads and calls of the ledger store.
export interface HealthCheckLedger {
  currentKeyRecord: RegisteredKeyRecord | null;
  readonly registeredKeys: readonly RegisteredKeyRecord[];
  fetchRegisteredKeys(): Promise<void>;
  rememberIdentified(deviceId: string | null, record: RegisteredKeyRecord | null): void;
}

function stepOf(payload: unknown): ProgressStep | null {
  const step = (payload as { step?: unknown } | null)?.step;
  return step === 'reading' || step === 'waitingForRegisterTouch' || step === 'waitingForAuthTouch' || step === 'verifying'
    ? step
    : null;
}

export function useHealthCheckRun(device: HealthCheckDevice, ledger: HealthCheckLedger) {
  const phase = ref<HealthCheckPhase>('intro');
  const step = ref<ProgressStep>('reading');
  const report = ref<HealthCheckReport | null>(null);
  const pin = ref('');
  const alert = useFeedbackAlert();
  let stopProgress: (() => void) | null = null;
  // Closing the dialog ends the run as far as the dialog is concerned.
  let run = 0;

  const hasPin = computed(() => device.deviceInfo?.hasPin ?? false);
  const forcePinChange = computed(() => device.deviceInfo?.forcePinChange ?? false);
  const pinNeeded = computed(() => hasPin.value && !forcePinChange.value);
  const pinRetries = computed(() => device.deviceInfo?.pinRetries ?? null);
  const running = computed(() => phase.value === 'running');
  const canStart = computed(() => !running.value && (!pinNeeded.value || pin.value.trim() !== ''));

  function endProgress(): void {
    stopProgress?.();
    stopProgress = null;
  }

  function open(): void {
    run += 1;
    phase.value = 'intro';
    report.value = null;
    pin.value = '';
    alert.clear();
  }

  function dispose(): void {
    run += 1;
    endProgress();
    pin.value = '';
  }

  // The ledger record the check found becomes the key's record, for the key
  // the check started on and only while that key is still selected.
  async function adoptLedgerRecord(found: HealthCheckReport, deviceId: string | null): Promise<void> {
    const ledgerItem = found.items.find((item) => item.id === 'ledgerStatus');
    if (ledgerItem?.code !== 'ledgerRegistered' || !ledgerItem.recordId || ledger.currentKeyRecord) return;
    if (ledger.registeredKeys.length === 0) await ledger.fetchRegisteredKeys();
    const record = ledger.registeredKeys.find((candidate) => candidate.id === ledgerItem.recordId);
    if (!record || device.selectedDeviceId !== deviceId) return;
    ledger.rememberIdentified(deviceId, record);
    ledger.currentKeyRecord = record;
  }

  async function start(): Promise<void> {
    if (running.value) return;
    if (pinNeeded.value && pin.value.trim() === '') {
      alert.showError(catalogueText('healthCheck.pinRequiredError'));
      return;
    }
    const thisRun = ++run;
    alert.clear();
    step.value = 'reading';
    phase.value = 'running';
    const deviceId = device.selectedDeviceId;
    const typedPin = pinNeeded.value ? pin.value : null;
    endProgress();
    // Subscribed before the run starts, so the first touch prompt is not missed.
    const stop = await onEvent(events.healthCheckProgress, (payload) => {
      const reported = stepOf(payload);
      if (reported && thisRun === run) step.value = reported;
    });
    if (thisRun !== run) {
      stop();
      return;
    }
    stopProgress = stop;
    try {
      const answered = (await device.runHealthCheck(typedPin, ledger.currentKeyRecord?.id ?? null)) as HealthCheckReport;
      if (thisRun !== run) return;
      report.value = answered;
      phase.value = 'result';
      await adoptLedgerRecord(answered, deviceId);
    } catch (failure) {
      if (thisRun !== run) return;
      phase.value = 'intro';
      alert.showError(failure);
    } finally {
      if (thisRun === run) endProgress();
      pin.value = '';
    }
  }

  function rerun(): void {
    phase.value = 'intro';
    report.value = null;
    alert.clear();
  }

  return { phase, step, report, pin, alert, hasPin, forcePinChange, pinNeeded, pinRetries, running, canStart, open, dispose, start, rerun };
}
