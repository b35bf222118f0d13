// The re-register dialog's state: the choices it starts with on each
// opening, when it may send, and what a failure turns into.
import { computed, reactive, ref, watch } from 'vue';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { useDeviceStore } from '../../../stores/device';
import { useKeyStore } from '../../../stores/keyStore';
import { pinToSend } from './register-rules';
import { canSubmitReregister, canUseFingerprint, classifyReregisterError, type ReregisterSituation } from './reregister-rules';

export interface ReregisterProps {
  isOpen: boolean;
  targetRecord: RegisteredKeyRecord | null;
}

export function useReregister(props: ReregisterProps, alert: FeedbackAlertState, focusPin: () => void) {
  const device = useDeviceStore();
  const keyStore = useKeyStore();

  const choices = reactive({ pin: '', usePin: false, mismatchAccepted: false });
  const submitting = ref(false);
  const result = ref<RegisteredKeyRecord | null>(null);

  const situation = computed<ReregisterSituation>(() => ({ record: props.targetRecord, u2f: device.isU2fOnly, info: device.deviceInfo }));
  const submittable = computed(() => !submitting.value && result.value === null && canSubmitReregister(situation.value, choices));

  watch(
    () => props.isOpen,
    (isOpen) => {
      choices.pin = '';
      if (!isOpen) return;
      Object.assign(choices, { usePin: !canUseFingerprint(situation.value), mismatchAccepted: false });
      submitting.value = false;
      result.value = null;
      alert.clear();
    },
    { immediate: true },
  );

  async function submit(): Promise<void> {
    const record = props.targetRecord;
    if (!submittable.value || record === null) return;
    alert.clear();
    submitting.value = true;
    try {
      const sendsPin = !situation.value.u2f && choices.usePin;
      result.value = await keyStore.reregisterKey({
        recordId: record.id,
        pin: sendsPin ? pinToSend(choices.pin) : null,
        allowModelMismatch: choices.mismatchAccepted,
      });
    } catch (failure) {
      const { kind, message } = classifyReregisterError(failure, keyStore.registeredKeys);
      if (kind !== 'pinRequired') {
        alert.showError(message);
        return;
      }
      choices.usePin = true;
      alert.showWarning(message);
      focusPin();
    } finally {
      submitting.value = false;
      choices.pin = '';
    }
  }

  return { choices, submitting, result, situation, submittable, submit };
}
