// The one holder of the connected keys, the selected key and its information,
// and the one place from which the page calls the key commands. Its parts
// live in device/, one per feature; this store puts them together.
import { computed } from 'vue';
import { defineStore } from 'pinia';
import { pickPrimaryCtapVersion } from '../ctap-version';
import { useErrorSlot } from './device/error-slot';
import { useFingerprints } from './device/fingerprints';
import { useHealthCheck } from './device/health-check';
import { useKeyInformation } from './device/information';
import { useKeyModels } from './device/key-models';
import { useKeyState } from './device/key-state';
import { usePasskeys } from './device/passkeys';
import { usePinOptions } from './device/pin-options';
import { useReset } from './device/reset';
import { useStatusFollowing } from './device/status';

export { deviceErrorDisplayMs } from './device/error-slot';

export const useDeviceStore = defineStore('device', () => {
  const state = useKeyState();
  const errors = useErrorSlot();
  const models = useKeyModels(state);
  const information = useKeyInformation(state, models, errors);

  const primaryCtapVersion = computed(() => (state.deviceInfo.value ? pickPrimaryCtapVersion(state.deviceInfo.value.versions) : ''));
  const isU2fOnly = computed(() => state.deviceInfo.value?.protocol === 'u2f');

  return {
    ...state,
    error: errors.error,
    primaryCtapVersion,
    isU2fOnly,
    displayName: models.displayName,
    nameForDevice: models.nameForDevice,
    setError: errors.setError,
    clearError: errors.clearError,
    ...useStatusFollowing(state, models, information, errors),
    ...information,
    ...usePinOptions(state, information, errors),
    ...usePasskeys(),
    ...useFingerprints(state, errors),
    ...useReset(state, information, errors),
    ...useHealthCheck(state, information),
  };
});
