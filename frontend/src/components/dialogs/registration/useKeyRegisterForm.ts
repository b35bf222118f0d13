// The register dialog's form: what it starts with on each opening, the PIN
// toggle, and the submission with its waiting, success and failure states.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, reactive, ref, watch } from 'vue';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { failureText } from '../../../errors/translate-fido-error';
import { useDeviceStore } from '../../../stores/device';
import { useKeyStore } from '../../../stores/keyStore';
import { trimWhiteSpace } from '../../../text/white-space';
import { defaultColor } from '../../ledger/inventory/color-palette';
import {
  activeFields,
  defaultFieldValues,
  fieldValuesPayload,
  recordFieldValues,
} from '../../ledger/custom-fields/field-values';
import { validateFieldValues } from '../../ledger/custom-fields/validate-field-values';
import type { CustomFieldValues as FieldValues } from '../../../api/ledger-template-types';
import { asksForPin, pinToSend, showsPinAtFirst, splitTags, submitRefusal, type RegisterSituation } from './register-rules';

export interface KeyRegisterProps {
  isOpen: boolean;
  isEditMode: boolean;
  targetRecord: RegisteredKeyRecord | null;
}

export interface KeyRegisterHooks {
  alert: FeedbackAlertState;
  focusPin(): void;
  close(): void;
}

export function useKeyRegisterForm(props: KeyRegisterProps, hooks: KeyRegisterHooks) {
  const device = useDeviceStore();
  const keyStore = useKeyStore();

  const form = reactive({ nickname: '', color: defaultColor, memo: '', tagsText: '', customValues: {} as FieldValues, pin: '', pinVisible: false, pinShown: false });
  const submitting = ref(false);
  const waitingForTouch = ref(false);
  const saved = ref<RegisteredKeyRecord | null>(null);

  const editedRecord = computed(() => (props.isEditMode ? (props.targetRecord ?? keyStore.currentKeyRecord) : null));
  const situation = computed<RegisterSituation>(() => ({ editMode: props.isEditMode, u2f: device.isU2fOnly, info: device.deviceInfo }));
  const fields = computed(() => activeFields(keyStore.ledgerTemplate));

  function startFromRecord(record: RegisteredKeyRecord): void {
    Object.assign(form, { nickname: record.nickname, color: record.colorTag, memo: record.memo, tagsText: record.tags.join(', ') });
    form.customValues = recordFieldValues(keyStore.ledgerTemplate, record.customFields);
  }

  function startAfresh(): void {
    Object.assign(form, { nickname: device.displayName || 'FIDO Key', color: defaultColor, memo: '', tagsText: '' });
    form.customValues = defaultFieldValues(keyStore.ledgerTemplate);
  }

  function open(): void {
    hooks.alert.clear();
    Object.assign(form, { pin: '', pinVisible: false, pinShown: showsPinAtFirst(situation.value) });
    waitingForTouch.value = false;
    saved.value = null;
    const record = editedRecord.value;
    if (record) startFromRecord(record);
    else startAfresh();
  }

  function togglePin(): void {
    form.pinShown = !form.pinShown;
    if (form.pinShown) hooks.focusPin();
    else form.pin = '';
  }

  function details() {
    return {
      nickname: trimWhiteSpace(form.nickname),
      colorTag: form.color,
      memo: trimWhiteSpace(form.memo),
      tags: splitTags(form.tagsText),
      customFields: fieldValuesPayload(keyStore.ledgerTemplate, form.customValues),
    };
  }

  // Answers the saved record, or null when the dialog is to close.
  async function send(record: RegisteredKeyRecord | null): Promise<RegisteredKeyRecord | null> {
    if (record) return keyStore.updateKeyMemo({ id: record.id, ...details() });
    waitingForTouch.value = true;
    const result = await keyStore.registerKey({ ...details(), pin: pinToSend(form.pin) });
    if (!result.isAlreadyRegistered) return result.record;
    keyStore.showAlreadyRegisteredNotice(result.record.nickname);
    return null;
  }

  function refused(): boolean {
    const problem = validateFieldValues(keyStore.ledgerTemplate, form.customValues);
    const refusal = submitRefusal(situation.value, form, problem, catalogueText);
    if (refusal === null) return false;
    hooks.alert.showError(refusal.message);
    if (refusal.focusPin) hooks.focusPin();
    return true;
  }

  async function submit(): Promise<void> {
    if (submitting.value || saved.value !== null || refused()) return;
    const record = editedRecord.value;
    if (props.isEditMode && record === null) return;
    submitting.value = true;
    hooks.alert.clear();
    try {
      saved.value = await send(record);
      if (saved.value === null) hooks.close();
    } catch (failure) {
      if (!asksForPin(failureText(failure))) {
        hooks.alert.showError(failure);
        return;
      }
      form.pinShown = true;
      hooks.alert.showWarning(catalogueText('registerModal.pinRequiredNotice'));
      hooks.focusPin();
    } finally {
      submitting.value = false;
      waitingForTouch.value = false;
    }
  }

  watch(
    () => props.isOpen,
    (isOpen) => {
      if (isOpen) open();
    },
    { immediate: true },
  );

  return { form, submitting, waitingForTouch, saved, situation, fields, togglePin, submit };
}
