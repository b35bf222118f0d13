// Which connected key was identified as which record. It lives only while the
// program runs: unplugging a key forgets it, and nothing is stored.
import type { Ref } from 'vue';
import type { RegisteredKeyRecord } from '../../api/ledger-types';

export function useDeviceMemory(registeredKeys: Ref<RegisteredKeyRecord[]>) {
  // Device id to record id.
  let recordIdByDevice = new Map<string, string>();

  function rememberIdentified(deviceId: string | null, record: RegisteredKeyRecord | null): void {
    if (!deviceId || !record) return;
    recordIdByDevice.set(deviceId, record.id);
  }

  function recordForDevice(deviceId: string | null): RegisteredKeyRecord | null {
    const recordId = deviceId ? recordIdByDevice.get(deviceId) : undefined;
    if (recordId === undefined) return null;
    return registeredKeys.value.find((record) => record.id === recordId) ?? null;
  }

  function keepOnly(keep: (deviceId: string, recordId: string) => boolean): void {
    recordIdByDevice = new Map([...recordIdByDevice].filter(([deviceId, recordId]) => keep(deviceId, recordId)));
  }

  function forgetDisconnectedDevices(connectedIds: readonly string[]): void {
    const connected = new Set(connectedIds);
    keepOnly((deviceId) => connected.has(deviceId));
  }

  function forgetRecord(recordId: string): void {
    keepOnly((_, remembered) => remembered !== recordId);
  }

  return { rememberIdentified, recordForDevice, forgetDisconnectedDevices, forgetRecord };
}

export type DeviceMemory = ReturnType<typeof useDeviceMemory>;
