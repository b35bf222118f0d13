// The metadata status and its update.
import { ref } from 'vue';
import { defineStore } from 'pinia';
import { commands } from '../api/commands';
import type { MdsStatus, MdsUpdateResult } from '../api/mds-types';
import { failureText } from '../errors/translate-fido-error';
import { useDeviceStore } from './device';

export const useMdsStore = defineStore('mds', () => {
  // None until the first answer.
  const status = ref<MdsStatus | null>(null);
  const isUpdating = ref(false);

  // Loads at start and never rejects: a failure keeps the previous status.
  async function fetchStatus(): Promise<void> {
    try {
      status.value = await commands.get_mds_status();
    } catch (failure) {
      console.error('[MdsStore] Failed to get MDS status:', failure);
    }
  }

  // Rejects with the failure as a text for the screen to show.
  async function update(): Promise<MdsUpdateResult> {
    isUpdating.value = true;
    try {
      const result = await commands.update_mds();
      status.value = result.status;
      if (result.updated) await useDeviceStore().refreshMds();
      return result;
    } catch (failure) {
      console.error('[MdsStore] Failed to update MDS:', failure);
      throw failureText(failure);
    } finally {
      isUpdating.value = false;
    }
  }

  return { status, isUpdating, fetchStatus, update };
});
