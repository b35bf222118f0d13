// What the store knows of the connected keys and of the key being operated,
// shared by its feature parts.
import { ref } from 'vue';
import type { DeviceInfo } from '../../api/device-info';
import type { ConnectedDevice } from '../../api/device-status';

export function useKeyState() {
  return {
    isConnected: ref(false),
    deviceCount: ref(0),
    devices: ref<ConnectedDevice[]>([]),
    selectedDeviceId: ref<string | null>(null),
    deviceInfo: ref<DeviceInfo | null>(null),
    // A key-information fetch, a PIN or option command, or a reset command runs.
    isLoading: ref(false),
    isResetting: ref(false),
    isEnrollingBio: ref(false),
    isHealthChecking: ref(false),
    // Milliseconds since the epoch at which the reset wizard last finished.
    resetCompletedAt: ref<number | null>(null),
  };
}

export type KeyState = ReturnType<typeof useKeyState>;
