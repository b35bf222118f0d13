// The passkeys stored on the selected key. The dialog decides what a failure
// shows, so these only log and reject.
import { commands } from '../../api/commands';
import type { PasskeyEntry, PasskeyMetadata } from '../../api/passkey-types';
import { rejectingWithText } from './action-failures';
import { pinOrNull } from './pin-argument';

export function usePasskeys() {
  function getPasskeyMetadata(pin?: string | null): Promise<PasskeyMetadata> {
    return rejectingWithText({ logPrefix: '[DeviceStore] Failed to get passkey metadata:' }, () =>
      commands.get_passkey_metadata({ pin: pinOrNull(pin) }),
    );
  }

  function listPasskeys(pin?: string | null): Promise<PasskeyEntry[]> {
    return rejectingWithText({ logPrefix: '[DeviceStore] Failed to list passkeys:' }, () =>
      commands.list_passkeys({ pin: pinOrNull(pin) }),
    );
  }

  // The credential id as the list gave it: lower-case hexadecimal.
  async function deletePasskey(credentialId: string, pin?: string | null): Promise<void> {
    await rejectingWithText({ logPrefix: '[DeviceStore] Failed to delete passkey:' }, () =>
      commands.delete_passkey({ credentialId, pin: pinOrNull(pin) }),
    );
  }

  return { getPasskeyMetadata, listPasskeys, deletePasskey };
}
