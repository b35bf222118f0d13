// The ledger records, the template and which record belongs to which
// connected key.
import { ref } from 'vue';
import { defineStore } from 'pinia';
import { commands } from '../api/commands';
import type { LedgerTemplate, RegisteredKeyRecord } from '../api/ledger-types';
import { useDeviceStore } from './device';

export interface AlreadyRegisteredNotice {
  nickname: string;
}

// How long the frame shows that a registration found the key registered.
export const alreadyRegisteredNoticeMs = 10_000;

export const useKeyStore = defineStore('keyStore', () => {
  const registeredKeys = ref<RegisteredKeyRecord[]>([]);
  const currentKeyRecord = ref<RegisteredKeyRecord | null>(null);
  const isLoading = ref(false);
  const error = ref<string | null>(null);
  const alreadyRegisteredNotice = ref<AlreadyRegisteredNotice | null>(null);
  const ledgerTemplate = ref<LedgerTemplate>({ version: 0, fields: [] });
  const resetRecordId = ref<string | null>(null);
  // An identification or a registration asks for a touch; the key selector waits for it.
  const isIdentifying = ref(false);
  const isRegistering = ref(false);
  // Device id to record id, for the keys identified while the program runs.
  let identifiedRecordByDevice = new Map<string, string>();
  let noticeTimer: ReturnType<typeof setTimeout> | null = null;

  // Loads at start and never rejects: a failure keeps the old list.
  async function fetchRegisteredKeys(): Promise<void> {
    isLoading.value = true;
    try {
      registeredKeys.value = await commands.get_registered_keys();
    } catch (failure) {
      console.error('[KeyStore] Failed to fetch registered keys:', failure);
    } finally {
      isLoading.value = false;
    }
  }

  // Loads at start and never rejects: a failure keeps the old template.
  async function fetchTemplate(): Promise<void> {
    try {
      ledgerTemplate.value = await commands.get_ledger_template();
    } catch (failure) {
      console.error('[KeyStore] Failed to load ledger template:', failure);
    }
  }

  function rememberIdentified(deviceId: string | null, record: RegisteredKeyRecord | null): void {
    if (!deviceId || !record) return;
    identifiedRecordByDevice.set(deviceId, record.id);
  }

  function recordForDevice(deviceId: string | null): RegisteredKeyRecord | null {
    const recordId = deviceId ? identifiedRecordByDevice.get(deviceId) : undefined;
    if (recordId === undefined) return null;
    return registeredKeys.value.find((record) => record.id === recordId) ?? null;
  }

  function clearAlreadyRegisteredNotice(): void {
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    noticeTimer = null;
    alreadyRegisteredNotice.value = null;
  }

  function showAlreadyRegisteredNotice(nickname: string): void {
    clearAlreadyRegisteredNotice();
    alreadyRegisteredNotice.value = { nickname };
    noticeTimer = setTimeout(() => {
      noticeTimer = null;
      alreadyRegisteredNotice.value = null;
    }, alreadyRegisteredNoticeMs);
  }

  function rememberResetRecord(recordId: string | null): void {
    resetRecordId.value = recordId;
  }

  function clearCurrentKey(): void {
    currentKeyRecord.value = null;
    error.value = null;
    clearAlreadyRegisteredNotice();
  }

  function switchToDevice(deviceId: string | null): void {
    currentKeyRecord.value = recordForDevice(deviceId);
    error.value = null;
    clearAlreadyRegisteredNotice();
  }

  function forgetDisconnectedDevices(connectedIds: readonly string[]): void {
    const connected = new Set(connectedIds);
    identifiedRecordByDevice = new Map([...identifiedRecordByDevice].filter(([deviceId]) => connected.has(deviceId)));
  }

  // Identifies a U2F-only key without PIN or touch; never rejects.
  async function identifyConnectedKeySilent(): Promise<RegisteredKeyRecord | null> {
    const device = useDeviceStore();
    const requestedFor = device.selectedDeviceId;
    try {
      const record = await commands.identify_connected_key_silent();
      if (!record) return null;
      rememberIdentified(requestedFor, record);
      if (device.selectedDeviceId === requestedFor) {
        currentKeyRecord.value = record;
        await fetchRegisteredKeys();
      }
      return record;
    } catch (failure) {
      console.warn('[KeyStore] Silent key identification failed:', failure);
      return null;
    }
  }

  // Identifies the selected key by a touch (and the PIN when given); never
  // rejects: a failure or a cancelled touch answers null.
  async function identifyConnectedKey(pin?: string | null): Promise<RegisteredKeyRecord | null> {
    const device = useDeviceStore();
    const requestedFor = device.selectedDeviceId;
    isIdentifying.value = true;
    try {
      const record = await commands.identify_connected_key({ pin: pin ? pin : null });
      rememberIdentified(requestedFor, record);
      if (device.selectedDeviceId === requestedFor) currentKeyRecord.value = record;
      await fetchRegisteredKeys();
      return record;
    } catch (failure) {
      console.warn('[KeyStore] Key identification failed or cancelled:', failure);
      if (device.selectedDeviceId === requestedFor) currentKeyRecord.value = null;
      return null;
    } finally {
      isIdentifying.value = false;
    }
  }

  return {
    registeredKeys,
    currentKeyRecord,
    isLoading,
    error,
    alreadyRegisteredNotice,
    ledgerTemplate,
    resetRecordId,
    isIdentifying,
    isRegistering,
    fetchRegisteredKeys,
    fetchTemplate,
    rememberIdentified,
    recordForDevice,
    showAlreadyRegisteredNotice,
    clearAlreadyRegisteredNotice,
    rememberResetRecord,
    clearCurrentKey,
    switchToDevice,
    forgetDisconnectedDevices,
    identifyConnectedKeySilent,
    identifyConnectedKey,
  };
});
