// Telling which record the connected key is. Neither action rejects. The
// silent one answers null for a key not in the ledger and for a failure alike;
// the one with a touch tells them apart, because a touch that timed out or a
// key that went away says nothing about the ledger.
import { commands } from '../../api/commands';
import type { RegisteredKeyRecord } from '../../api/ledger-types';
import { whileFlagged } from '../device/action-failures';
import { pinOrNull } from '../device/pin-argument';
import type { DeviceMemory } from './device-memory';
import type { LedgerState } from './ledger-state';
import type { LedgerRecords } from './records';
import { adoptForKey, requestForSelectedKey } from './selected-key';

export type Identification =
  | { kind: 'found'; record: RegisteredKeyRecord }
  | { kind: 'notFound' }
  | { kind: 'failed'; failure: unknown };

export function useIdentification(state: LedgerState, memory: DeviceMemory, records: LedgerRecords) {
  // A U2F-only key is identified without PIN or touch.
  async function identifyConnectedKeySilent(): Promise<RegisteredKeyRecord | null> {
    const request = requestForSelectedKey();
    try {
      const record = await commands.identify_connected_key_silent();
      if (!record) return null;
      adoptForKey(state, memory, request, record);
      if (request.stillSelected()) await records.fetchRegisteredKeys();
      return record;
    } catch (failure) {
      console.warn('[KeyStore] Silent key identification failed:', failure);
      return null;
    }
  }

  // Asks the selected key for a touch (and the PIN when given).
  function identifyConnectedKey(pin?: string | null): Promise<Identification> {
    const request = requestForSelectedKey();
    state.error.value = null;
    return whileFlagged(state.isIdentifying, async () => {
      try {
        const record = await commands.identify_connected_key({ pin: pinOrNull(pin) });
        adoptForKey(state, memory, request, record);
        await records.fetchRegisteredKeys();
        return record ? { kind: 'found', record } : { kind: 'notFound' };
      } catch (failure) {
        console.warn('[KeyStore] Key identification failed or cancelled:', failure);
        if (request.stillSelected()) state.currentKeyRecord.value = null;
        return { kind: 'failed', failure };
      }
    });
  }

  return { identifyConnectedKeySilent, identifyConnectedKey };
}
