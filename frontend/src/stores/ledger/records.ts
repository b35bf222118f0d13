// Listing, editing and deleting the ledger's records.
import { computed, ref } from 'vue';
import { commands } from '../../api/commands';
import type { RegisteredKeyRecord } from '../../api/ledger-types';
import { rejectingWithText } from '../device/action-failures';
import type { DeviceMemory } from './device-memory';
import type { LedgerState } from './ledger-state';

// What the user edits of a record; the back end stores it as sent.
export interface KeyDetails {
  nickname: string;
  colorTag: string;
  memo: string;
  tags: string[];
  // Left out, the stored custom values stay as they are.
  customFields?: Record<string, unknown> | null;
}

export interface KeyDetailsUpdate extends KeyDetails {
  id: string;
}

export function useLedgerRecords(state: LedgerState, memory: DeviceMemory) {
  // Loads, edits and deletes may overlap; the flag stays on until the last ends.
  const runningLoads = ref(0);
  const isLoading = computed(() => runningLoads.value > 0);

  async function whileLoading<T>(run: () => Promise<T>): Promise<T> {
    runningLoads.value += 1;
    try {
      return await run();
    } finally {
      runningLoads.value -= 1;
    }
  }

  // Never rejects: a failure keeps the old list.
  async function fetchRegisteredKeys(): Promise<void> {
    await whileLoading(async () => {
      try {
        state.registeredKeys.value = await commands.get_registered_keys();
      } catch (failure) {
        console.error('[KeyStore] Failed to fetch registered keys:', failure);
      }
    });
  }

  function updateKeyMemo(update: KeyDetailsUpdate): Promise<RegisteredKeyRecord> {
    return whileLoading(async () => {
      const record = await rejectingWithText({ logPrefix: '[KeyStore] Failed to update key details:' }, () =>
        commands.update_key_memo({ ...update, customFields: update.customFields ?? null }),
      );
      if (state.currentKeyRecord.value?.id === update.id) state.currentKeyRecord.value = record;
      await fetchRegisteredKeys();
      return record;
    });
  }

  // Whether a record was removed does not matter: either way it is gone.
  function deleteKey(id: string): Promise<void> {
    return whileLoading(async () => {
      await rejectingWithText({ logPrefix: '[KeyStore] Failed to delete key:' }, () => commands.delete_registered_key({ id }));
      if (state.currentKeyRecord.value?.id === id) state.currentKeyRecord.value = null;
      if (state.resetRecordId.value === id) state.resetRecordId.value = null;
      memory.forgetRecord(id);
      await fetchRegisteredKeys();
    });
  }

  return { isLoading, fetchRegisteredKeys, updateKeyMemo, deleteKey };
}

export type LedgerRecords = ReturnType<typeof useLedgerRecords>;
