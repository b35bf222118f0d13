// The metadata entry last seen for each connected key, and the names the
// screens give the keys with it.
import { computed, ref } from 'vue';
import type { ConnectedDevice } from '../../api/device-status';
import type { MdsLookupResult } from '../../api/mds-types';
import { currentLanguage } from '../../i18n';
import { localizedModelName } from '../../model-name';
import type { KeyState } from './key-state';

export function useKeyModels(state: KeyState) {
  const mdsByDeviceId = ref<Record<string, MdsLookupResult>>({});

  // The object is replaced, never changed in place, so its readers redraw.
  function rememberMds(deviceId: string | null, mds: MdsLookupResult | null): void {
    if (!deviceId) return;
    const { [deviceId]: _previous, ...others } = mdsByDeviceId.value;
    mdsByDeviceId.value = mds ? { ...others, [deviceId]: mds } : others;
  }

  // A key plugged in again is named by its USB product until it is read again.
  function forgetModelsExcept(connectedIds: readonly string[]): void {
    const kept = Object.entries(mdsByDeviceId.value).filter(([deviceId]) => connectedIds.includes(deviceId));
    if (kept.length !== Object.keys(mdsByDeviceId.value).length) mdsByDeviceId.value = Object.fromEntries(kept);
  }

  const displayName = computed(() => {
    const info = state.deviceInfo.value;
    if (!info) return '';
    return localizedModelName(info.mds, currentLanguage()) ?? info.productName;
  });

  const nameForDevice = computed(
    () => (device: ConnectedDevice) =>
      localizedModelName(mdsByDeviceId.value[device.id], currentLanguage()) ?? device.productName,
  );

  return { rememberMds, forgetModelsExcept, displayName, nameForDevice };
}

export type KeyModels = ReturnType<typeof useKeyModels>;
