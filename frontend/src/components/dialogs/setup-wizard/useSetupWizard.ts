// The setup wizard's state: the step it is on, the PIN set in this run (kept
// only in memory until the wizard closes), the registration's choices, and
// each step's action.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, reactive, ref, type UnwrapNestedRefs } from 'vue';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import type { DeviceInfo } from '../../../api/device-info';
import type { LedgerTemplate, RegisteredKeyRecord, RegisterKeyResult } from '../../../api/ledger-types';
import { trimWhiteSpace } from '../../../text/white-space';
import { defaultFieldValues, fieldValuesPayload } from '../../ledger/custom-fields/field-values';
import { validateFieldValues } from '../../ledger/custom-fields/validate-field-values';
import { defaultColor } from '../../ledger/inventory/color-palette';
import { newPinRuleMessage } from '../options/config-state';
import { classifyReregisterError } from '../registration/reregister-rules';
import type { KeyRegistration, KeyReregistration } from '../../../stores/keyStore';
import { useWizardEnrollment, type WizardEnrollmentStore } from './useWizardEnrollment';
import { modelMismatch, registerReady, reregisterCandidates, wizardSteps, type RegisterMode, type WizardStep } from './wizard-steps';

export interface WizardDeviceStore extends WizardEnrollmentStore {
  readonly deviceInfo: DeviceInfo | null;
  readonly displayName: string;
  setPin(pin: string): Promise<void>;
  fetchDeviceInfo(): Promise<void>;
}

export interface WizardLedgerStore {
  readonly registeredKeys: RegisteredKeyRecord[];
  readonly ledgerTemplate: LedgerTemplate;
  readonly resetRecordId: string | null;
  registerKey(registration: KeyRegistration): Promise<RegisterKeyResult>;
  reregisterKey(reregistration: KeyReregistration): Promise<RegisteredKeyRecord>;
}

export function useSetupWizard(device: WizardDeviceStore, ledger: WizardLedgerStore, alert: FeedbackAlertState) {
  const step = ref<WizardStep>('welcome');
  const setPin = ref('');
  const pinForm = reactive({ newPin: '', confirmation: '' });
  const record = reactive({ nickname: '', color: defaultColor, memo: '', customValues: {} as Record<string, unknown> });
  const choice = reactive({ mode: 'new' as RegisterMode, chosenId: null as string | null, mismatchAccepted: false });
  const registeredName = ref<string | null>(null);
  const reregistered = ref(false);
  const settingPin = ref(false);
  const registering = ref(false);
  const enrolment = useWizardEnrollment(device, alert, setPin);

  const steps = computed(() => wizardSteps(device.deviceInfo?.supportsBio === true));
  const keyAaguid = computed(() => device.deviceInfo?.aaguid ?? '');
  const minPinLength = computed(() => device.deviceInfo?.minPinLength ?? 4);
  const pinMessage = computed(() => newPinRuleMessage(pinForm.newPin, pinForm.confirmation, minPinLength.value));
  const pinReady = computed(() => pinForm.newPin !== '' && pinForm.newPin === pinForm.confirmation && pinMessage.value === null);
  const candidates = computed(() => reregisterCandidates(ledger.registeredKeys, ledger.resetRecordId, keyAaguid.value));
  const chosen = computed(() => candidates.value.find((candidate) => candidate.id === choice.chosenId) ?? null);
  const registerChoice = computed(() => ({ ...choice, nickname: record.nickname, chosen: chosen.value, keyAaguid: keyAaguid.value }));
  const mismatch = computed(() => modelMismatch(registerChoice.value));
  const canRegister = computed(() => registerReady(registerChoice.value));
  const busy = computed(() => settingPin.value || enrolment.enrolling.value || registering.value);

  function open(): void {
    alert.clear();
    step.value = 'welcome';
    setPin.value = '';
    Object.assign(pinForm, { newPin: '', confirmation: '' });
    Object.assign(record, { nickname: device.displayName || '', color: defaultColor, memo: '', customValues: defaultFieldValues(ledger.ledgerTemplate) });
    const resetRecord = candidates.value.find((candidate) => candidate.id === ledger.resetRecordId) ?? null;
    Object.assign(choice, { mode: resetRecord ? 'reregister' : 'new', chosenId: (resetRecord ?? candidates.value[0])?.id ?? null, mismatchAccepted: false });
    registeredName.value = null;
    reregistered.value = false;
    enrolment.reset();
  }

  function next(): void {
    const at = steps.value.indexOf(step.value);
    if (at < 0 || at >= steps.value.length - 1) return;
    step.value = steps.value[at + 1] as WizardStep;
    alert.clear();
  }

  async function submitPin(): Promise<void> {
    if (!pinReady.value || settingPin.value) return;
    alert.clear();
    settingPin.value = true;
    try {
      await device.setPin(pinForm.newPin);
      setPin.value = pinForm.newPin;
      Object.assign(pinForm, { newPin: '', confirmation: '' });
      next();
    } catch (failure) {
      alert.showError(failure);
    } finally {
      settingPin.value = false;
    }
  }

  async function register(): Promise<void> {
    if (registering.value || setPin.value === '') return;
    if (choice.mode === 'new') {
      if (trimWhiteSpace(record.nickname) === '') return alert.showError(catalogueText('setupWizard.register.nicknameRequired'));
      const problem = validateFieldValues(ledger.ledgerTemplate, record.customValues);
      if (problem) return alert.showError(problem);
    } else if (!canRegister.value || chosen.value === null) return;
    alert.clear();
    registering.value = true;
    try {
      await sendRegistration();
      next();
    } catch (failure) {
      alert.showError(choice.mode === 'new' ? failure : classifyReregisterError(failure, ledger.registeredKeys).message);
    } finally {
      registering.value = false;
    }
  }

  // An answer that the key was in the ledger already counts as registered.
  async function sendRegistration(): Promise<void> {
    if (choice.mode === 'reregister') {
      const kept = await ledger.reregisterKey({ recordId: chosen.value!.id, pin: setPin.value, allowModelMismatch: choice.mismatchAccepted });
      registeredName.value = kept.nickname;
      reregistered.value = true;
      return;
    }
    const result = await ledger.registerKey({
      nickname: trimWhiteSpace(record.nickname),
      colorTag: record.color,
      memo: trimWhiteSpace(record.memo),
      tags: [],
      pin: setPin.value,
      customFields: fieldValuesPayload(ledger.ledgerTemplate, record.customValues),
    });
    registeredName.value = result.record.nickname;
  }

  // Answers whether the wizard may close; afterwards the dashboard shows
  // the fingerprints enrolled here.
  function leave(): boolean {
    if (busy.value) return false;
    setPin.value = '';
    if (enrolment.enrolledNames.value.length > 0) void device.fetchDeviceInfo();
    return true;
  }

  function dispose(): void {
    enrolment.endProgress();
    setPin.value = '';
  }

  return {
    step,
    steps,
    setPin,
    pinForm,
    record,
    choice,
    registeredName,
    reregistered,
    settingPin,
    registering,
    enrolment,
    minPinLength,
    pinMessage,
    pinReady,
    candidates,
    chosen,
    mismatch,
    canRegister,
    busy,
    open,
    next,
    submitPin,
    register,
    leave,
    dispose,
  };
}

// The wizard as its step views read it, refs unwrapped.
export type SetupWizard = UnwrapNestedRefs<ReturnType<typeof useSetupWizard>>;
