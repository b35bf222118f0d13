// Registering the connected key in the ledger, and putting a reset key back
// under its record. Both reject with the back end's text for the dialog to word.
import { commands } from '../../api/commands';
import type { RegisteredKeyRecord, RegisterKeyResult } from '../../api/ledger-types';
import { failureText } from '../../errors/translate-fido-error';
import { rejectingWithText, whileFlagged } from '../device/action-failures';
import { pinOrNull } from '../device/pin-argument';
import type { DeviceMemory } from './device-memory';
import type { LedgerState } from './ledger-state';
import type { KeyDetails, LedgerRecords } from './records';
import { adoptForKey, requestForSelectedKey } from './selected-key';

export interface KeyRegistration extends KeyDetails {
  // Sent as given; an empty PIN is no PIN.
  pin?: string | null;
  // Lets a key with neither PIN nor built-in verification register with a touch alone.
  allowTouchOnly?: boolean;
}

export interface KeyReregistration {
  recordId: string;
  pin?: string | null;
  allowModelMismatch?: boolean;
}

export function useRegistration(state: LedgerState, memory: DeviceMemory, records: LedgerRecords) {
  function registerKey(registration: KeyRegistration): Promise<RegisterKeyResult> {
    const request = requestForSelectedKey();
    return whileFlagged(state.isRegistering, async () => {
      const failure = {
        logPrefix: '[KeyStore] Failed to register key:',
        show: (caught: unknown) => (state.error.value = failureText(caught)),
      };
      const result = await rejectingWithText(failure, () =>
        commands.register_key({
          ...registration,
          pin: pinOrNull(registration.pin),
          customFields: registration.customFields ?? null,
          allowTouchOnly: registration.allowTouchOnly ?? false,
        }),
      );
      adoptForKey(state, memory, request, result.record);
      await records.fetchRegisteredKeys();
      return result;
    });
  }

  function reregisterKey(reregistration: KeyReregistration): Promise<RegisteredKeyRecord> {
    const request = requestForSelectedKey();
    return whileFlagged(state.isRegistering, async () => {
      const record = await rejectingWithText({ logPrefix: '[KeyStore] Failed to re-register key:' }, () =>
        commands.reregister_key({
          recordId: reregistration.recordId,
          pin: pinOrNull(reregistration.pin),
          allowModelMismatch: reregistration.allowModelMismatch ?? false,
        }),
      );
      adoptForKey(state, memory, request, record);
      if (state.resetRecordId.value === record.id) state.resetRecordId.value = null;
      await records.fetchRegisteredKeys();
      return record;
    });
  }

  return { registerKey, reregisterKey };
}
