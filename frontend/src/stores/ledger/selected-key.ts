// The key an action started for. An answer that arrives after the user chose
// another key still belongs to the key that was asked, not to the new one.
import type { LedgerState } from './ledger-state';
import type { DeviceMemory } from './device-memory';
import type { RegisteredKeyRecord } from '../../api/ledger-types';
import { useDeviceStore } from '../device';

export interface KeyRequest {
  deviceId: string | null;
  stillSelected(): boolean;
}

export function requestForSelectedKey(): KeyRequest {
  const device = useDeviceStore();
  const deviceId = device.selectedDeviceId;
  return { deviceId, stillSelected: () => device.selectedDeviceId === deviceId };
}

// Remembers the answer for the key that was asked, and makes it the current
// record only while that key is still the selected one.
export function adoptForKey(state: LedgerState, memory: DeviceMemory, request: KeyRequest, record: RegisteredKeyRecord | null): void {
  memory.rememberIdentified(request.deviceId, record);
  if (request.stillSelected()) state.currentKeyRecord.value = record;
}
