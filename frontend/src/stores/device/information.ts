// The selected key's information. An answer is kept only while the key it was
// asked for is still selected: a late answer never overwrites a newer key's.
import { commands } from '../../api/commands';
import type { ErrorSlot } from './error-slot';
import type { KeyModels } from './key-models';
import type { KeyState } from './key-state';

export function useKeyInformation(state: KeyState, models: KeyModels, errors: ErrorSlot) {
  const stillSelected = (deviceId: string | null) => state.selectedDeviceId.value === deviceId;

  // Never rejects: a failure is shown in the store's message.
  async function fetchDeviceInfo(): Promise<void> {
    if (!state.isConnected.value) {
      state.deviceInfo.value = null;
      return;
    }
    const requestedFor = state.selectedDeviceId.value;
    state.isLoading.value = true;
    errors.setError();
    try {
      const info = await commands.get_device_info();
      if (stillSelected(requestedFor)) {
        state.deviceInfo.value = info;
        models.rememberMds(requestedFor, info.mds);
      }
    } catch (failure) {
      console.error('[DeviceStore] Failed to get device info:', failure);
      if (stillSelected(requestedFor)) {
        errors.setError(failure);
        state.deviceInfo.value = null;
      }
    } finally {
      state.isLoading.value = false;
    }
  }

  // After a metadata update the selected key's model entry may have changed.
  async function refreshMds(): Promise<void> {
    const info = state.deviceInfo.value;
    const requestedFor = state.selectedDeviceId.value;
    if (!info || info.aaguid === '') return;
    try {
      const mds = await commands.lookup_mds({ aaguid: info.aaguid });
      if (stillSelected(requestedFor) && state.deviceInfo.value) {
        state.deviceInfo.value = { ...state.deviceInfo.value, mds };
        models.rememberMds(requestedFor, mds);
      }
    } catch (failure) {
      console.error('[DeviceStore] Failed to look up MDS:', failure);
    }
  }

  // Answers the retries, or null when they cannot be read. Like the
  // information, a count read for a key no longer selected is not kept.
  async function refreshPinRetries(): Promise<number | null> {
    const requestedFor = state.selectedDeviceId.value;
    try {
      const retries = await commands.get_pin_retries();
      if (stillSelected(requestedFor) && state.deviceInfo.value) {
        state.deviceInfo.value = { ...state.deviceInfo.value, pinRetries: retries };
      }
      return retries;
    } catch (failure) {
      console.error('[DeviceStore] Failed to refresh PIN retries:', failure);
      return null;
    }
  }

  return { fetchDeviceInfo, refreshMds, refreshPinRetries };
}

export type KeyInformation = ReturnType<typeof useKeyInformation>;
