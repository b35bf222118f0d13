// The one holder of the connected keys, the selected key and its information.
import { computed, onScopeDispose, ref } from 'vue';
import { defineStore } from 'pinia';
import { commands } from '../api/commands';
import type { DeviceInfo } from '../api/device-info';
import type { ConnectedDevice, DeviceStatus } from '../api/device-status';
import { events, onEvent } from '../api/events';
import { pickPrimaryCtapVersion } from '../ctap-version';
import { failureText, translateFidoError } from '../errors/translate-fido-error';

// A failure message disappears by itself after this long.
export const deviceErrorDisplayMs = 10_000;

export const useDeviceStore = defineStore('device', () => {
  const isConnected = ref(false);
  const deviceCount = ref(0);
  const devices = ref<ConnectedDevice[]>([]);
  const selectedDeviceId = ref<string | null>(null);
  const deviceInfo = ref<DeviceInfo | null>(null);
  // A key-information fetch, a PIN or option command, or a reset command runs.
  const isLoading = ref(false);
  const isResetting = ref(false);
  const isEnrollingBio = ref(false);
  const isHealthChecking = ref(false);
  // Milliseconds since the epoch at which the reset wizard last finished.
  const resetCompletedAt = ref<number | null>(null);
  // Already mapped to a message of the language current when it was set.
  const error = ref<string | null>(null);

  const primaryCtapVersion = computed(() => (deviceInfo.value ? pickPrimaryCtapVersion(deviceInfo.value.versions) : ''));
  const isU2fOnly = computed(() => deviceInfo.value?.protocol === 'u2f');

  let errorTimer: ReturnType<typeof setTimeout> | null = null;
  let stopFollowingStatus: (() => void) | null = null;

  function cancelErrorTimer(): void {
    if (errorTimer !== null) clearTimeout(errorTimer);
    errorTimer = null;
  }

  function setError(failure?: unknown, hideAfterMs = deviceErrorDisplayMs): void {
    cancelErrorTimer();
    const text = failureText(failure);
    error.value = text === '' ? null : translateFidoError(text);
    if (error.value !== null && hideAfterMs > 0) {
      errorTimer = setTimeout(() => {
        errorTimer = null;
        error.value = null;
      }, hideAfterMs);
    }
  }

  function clearError(): void {
    setError();
  }

  // Answers whether the selection changed; a new selection drops the old
  // key's information.
  function applyStatus(status: DeviceStatus): boolean {
    isConnected.value = status.connected;
    deviceCount.value = status.deviceCount;
    devices.value = status.devices ?? [];
    const selection = status.selectedDeviceId ?? null;
    const changed = selection !== selectedDeviceId.value;
    if (changed) deviceInfo.value = null;
    selectedDeviceId.value = selection;
    return changed;
  }

  async function fetchDeviceInfo(): Promise<void> {
    if (!isConnected.value) {
      deviceInfo.value = null;
      return;
    }
    const requestedFor = selectedDeviceId.value;
    isLoading.value = true;
    setError();
    try {
      const info = await commands.get_device_info();
      // An answer for a key that is no longer selected is dropped.
      if (selectedDeviceId.value === requestedFor) deviceInfo.value = info;
    } catch (failure) {
      console.error('[DeviceStore] Failed to get device info:', failure);
      if (selectedDeviceId.value === requestedFor) {
        setError(failure);
        deviceInfo.value = null;
      }
    } finally {
      isLoading.value = false;
    }
  }

  function followStatus(status: DeviceStatus): void {
    const selectionChanged = applyStatus(status);
    // A successful reset wizard fetches the information itself when it ends.
    if (isResetting.value) return;
    if (status.connected) {
      if (selectionChanged || deviceInfo.value === null) void fetchDeviceInfo();
    } else {
      deviceInfo.value = null;
      setError();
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
        if (status.connected) await fetchDeviceInfo();
      }
    } catch (failure) {
      console.error('[DeviceStore] Failed to get initial device status:', failure);
    }
    stopFollowingStatus = await subscription;
  }

  async function selectDevice(deviceId: string): Promise<void> {
    if (deviceId === selectedDeviceId.value) return;
    setError();
    try {
      const status = await commands.select_device({ deviceId });
      applyStatus(status);
      if (status.connected) await fetchDeviceInfo();
    } catch (failure) {
      console.error('[DeviceStore] Failed to select device:', failure);
      setError(failure);
    }
  }

  // After a metadata update the selected key's model entry may have changed.
  async function refreshMds(): Promise<void> {
    const info = deviceInfo.value;
    const requestedFor = selectedDeviceId.value;
    if (!info || info.aaguid === '') return;
    try {
      const mds = await commands.lookup_mds({ aaguid: info.aaguid });
      if (selectedDeviceId.value === requestedFor && deviceInfo.value) deviceInfo.value = { ...deviceInfo.value, mds };
    } catch (failure) {
      console.error('[DeviceStore] Failed to look up MDS:', failure);
    }
  }

  // The page never disposes its stores; tests do, and take the subscription along.
  onScopeDispose(() => {
    stopFollowingStatus?.();
    cancelErrorTimer();
  });

  return {
    isConnected,
    deviceCount,
    devices,
    selectedDeviceId,
    deviceInfo,
    isLoading,
    isResetting,
    isEnrollingBio,
    isHealthChecking,
    resetCompletedAt,
    error,
    primaryCtapVersion,
    isU2fOnly,
    clearError,
    initListener,
    fetchDeviceInfo,
    selectDevice,
    refreshMds,
  };
});
