// The fingerprint list behind the PIN prompt: unlocking, loading, naming and
// removing. The PIN typed once serves every later command of the dialog.
import { catalogueText } from '../../../alerts/alert-text';
import { ref, type UnwrapNestedRefs } from 'vue';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import type { BioSensorInfo, FingerprintEntry } from '../../../api/fingerprint-types';

// What the list reads and calls of the device store; all but
// refreshPinRetries (which answers null instead) reject with the back end's text.
export interface FingerprintListStore {
  listFingerprints(pin: string): Promise<FingerprintEntry[]>;
  getBioSensorInfo(): Promise<BioSensorInfo>;
  setFingerprintName(templateId: string, name: string, pin: string): Promise<void>;
  removeFingerprint(templateId: string, pin: string): Promise<void>;
  refreshPinRetries(): Promise<number | null>;
}

export function useFingerprintList(device: FingerprintListStore, alert: FeedbackAlertState) {
  const pin = ref('');
  const unlocked = ref(false);
  const loading = ref(false);
  const sensorInfo = ref<BioSensorInfo | null>(null);
  const fingerprints = ref<FingerprintEntry[]>([]);
  const editingId = ref<string | null>(null);
  const editedName = ref('');
  const savingName = ref(false);
  const removalTarget = ref<FingerprintEntry | null>(null);
  const removing = ref(false);
  // Each opening of the dialog begins a new run; an answer to a request of an
  // earlier run (the dialog closed while it was under way) changes nothing.
  let run = 0;

  function reset(): void {
    run++;
    pin.value = '';
    unlocked.value = false;
    loading.value = false;
    sensorInfo.value = null;
    fingerprints.value = [];
    editingId.value = null;
    editedName.value = '';
    savingName.value = false;
    removalTarget.value = null;
    removing.value = false;
  }

  // The sensor's details are optional: without them the list still works.
  async function loadSensorInfo(thisRun: number): Promise<void> {
    let info: BioSensorInfo | null = null;
    try {
      info = await device.getBioSensorInfo();
    } catch (failure) {
      console.warn('[Bio] Optional bio sensor info fetch skipped:', failure);
    }
    if (thisRun === run) sensorInfo.value = info;
  }

  // A reload after a success keeps that success on show.
  async function load(keepMessage = false): Promise<void> {
    const thisRun = run;
    loading.value = true;
    if (!keepMessage) alert.clear();
    try {
      const listed = await device.listFingerprints(pin.value);
      if (thisRun !== run) return;
      fingerprints.value = listed;
      unlocked.value = true;
      await loadSensorInfo(thisRun);
    } catch (failure) {
      console.error('PIN authentication failed:', failure);
      if (thisRun !== run) return;
      alert.showError(failure);
      // The prompt shows the retries the wrong PIN left.
      await device.refreshPinRetries();
    } finally {
      if (thisRun === run) loading.value = false;
    }
  }

  async function unlock(): Promise<void> {
    if (pin.value === '') {
      alert.show(catalogueText('bioModal.pinPromptTitle'), 'error');
      return;
    }
    await load();
  }

  function startEditing(entry: FingerprintEntry): void {
    editingId.value = entry.templateId;
    editedName.value = entry.friendlyName;
    alert.clear();
  }

  function cancelEditing(): void {
    editingId.value = null;
    editedName.value = '';
  }

  async function saveName(): Promise<void> {
    const templateId = editingId.value;
    const name = editedName.value.trim();
    if (templateId === null || name === '') return;
    const thisRun = run;
    savingName.value = true;
    alert.clear();
    try {
      await device.setFingerprintName(templateId, name, pin.value);
      if (thisRun !== run) return;
      fingerprints.value = fingerprints.value.map((entry) =>
        entry.templateId === templateId ? { ...entry, friendlyName: name } : entry,
      );
      cancelEditing();
      alert.showSuccess(name);
    } catch (failure) {
      console.error('Failed to rename fingerprint:', failure);
      if (thisRun === run) alert.showError(failure);
    } finally {
      if (thisRun === run) savingName.value = false;
    }
  }

  function askRemoval(entry: FingerprintEntry): void {
    removalTarget.value = entry;
    alert.clear();
  }

  function cancelRemoval(): void {
    removalTarget.value = null;
  }

  async function confirmRemoval(): Promise<void> {
    const target = removalTarget.value;
    if (target === null) return;
    const thisRun = run;
    removing.value = true;
    alert.clear();
    try {
      await device.removeFingerprint(target.templateId, pin.value);
      if (thisRun !== run) return;
      removalTarget.value = null;
      alert.showSuccess(target.friendlyName);
      await load(true);
    } catch (failure) {
      console.error('Failed to remove fingerprint:', failure);
      if (thisRun === run) alert.showError(failure);
    } finally {
      if (thisRun === run) removing.value = false;
    }
  }

  return {
    pin,
    unlocked,
    loading,
    sensorInfo,
    fingerprints,
    editingId,
    editedName,
    savingName,
    removalTarget,
    removing,
    reset,
    load,
    unlock,
    startEditing,
    cancelEditing,
    saveName,
    askRemoval,
    cancelRemoval,
    confirmRemoval,
  };
}

// The list as the dialog's views read it, refs unwrapped.
export type FingerprintList = UnwrapNestedRefs<ReturnType<typeof useFingerprintList>>;
