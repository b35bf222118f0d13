// The connected keys and the selection, from the status answers and the
// monitor's device-status-changed events.
import { onScopeDispose } from 'vue';
import { commands } from '../../api/commands';
import type { DeviceStatus } from '../../api/device-status';
import { events, onEvent } from '../../api/events';
import type { ErrorSlot } from './error-slot';
import type { KeyInformation } from './information';
import type { KeyModels } from './key-models';
import type { KeyState } from './key-state';

export function useStatusFollowing(state: KeyState, models: KeyModels, information: KeyInformation, errors: ErrorSlot) {
  let stopFollowingStatus: (() => void) | null = null;

  // Answers whether the selection changed; a new selection drops the old
  // key's information.
  function applyStatus(status: DeviceStatus): boolean {
    state.isConnected.value = status.connected;
    state.deviceCount.value = status.deviceCount;
    state.devices.value = status.devices ?? [];
    models.forgetModelsExcept(state.devices.value.map((device) => device.id));
    const selection = status.selectedDeviceId ?? null;
    const changed = selection !== state.selectedDeviceId.value;
    if (changed) state.deviceInfo.value = null;
    state.selectedDeviceId.value = selection;
    return changed;
  }

  function followStatus(status: DeviceStatus): void {
    const selectionChanged = applyStatus(status);
    // A successful reset wizard fetches the information itself when it ends.
    if (state.isResetting.value) return;
    if (status.connected) {
      if (selectionChanged || state.deviceInfo.value === null) void information.fetchDeviceInfo();
    } else {
      state.deviceInfo.value = null;
      errors.setError();
    }
  }

  // Rejects only when the subscription fails; a failed first status request
  // is logged and the events still keep the store current.
  async function initListener(): Promise<void> {
    stopFollowingStatus?.();
    stopFollowingStatus = null;
    // Subscribed before the first request so that a key plugged in while it
    // runs is not missed; an event that arrives meanwhile is the fresher news.
    let eventArrived = false;
    const subscription = onEvent(events.deviceStatusChanged, (status) => {
      eventArrived = true;
      followStatus(status);
    });
    subscription.catch(() => {});
    try {
      const status = await commands.get_device_status();
      if (!eventArrived) {
        applyStatus(status);
        if (status.connected) await information.fetchDeviceInfo();
      }
    } catch (failure) {
      console.error('[DeviceStore] Failed to get initial device status:', failure);
    }
    stopFollowingStatus = await subscription;
  }

  // Never rejects: a failure is shown and the selection stays as it was.
  async function selectDevice(deviceId: string): Promise<void> {
    if (deviceId === state.selectedDeviceId.value) return;
    errors.setError();
    try {
      const status = await commands.select_device({ deviceId });
      applyStatus(status);
      if (status.connected) await information.fetchDeviceInfo();
    } catch (failure) {
      console.error('[DeviceStore] Failed to select device:', failure);
      errors.setError(failure);
    }
  }

  // The page never disposes its stores; tests do, and take the subscription along.
  onScopeDispose(() => stopFollowingStatus?.());

  return { initListener, selectDevice };
}
