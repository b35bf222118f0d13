// The PIN and the authenticatorConfig options of the selected key. Each change
// holds isLoading, clears the message, reads the information again after a
// success, and shows and rejects a failure; after a failed change made with
// the current PIN the retries are read again, since a wrong PIN cost one.
import { commands } from '../../api/commands';
import { rejectingWithText, whileFlagged } from './action-failures';
import type { ErrorSlot } from './error-slot';
import type { KeyInformation } from './information';
import type { KeyState } from './key-state';
import { pinOrNull } from './pin-argument';

export function usePinOptions(state: KeyState, information: KeyInformation, errors: ErrorSlot) {
  function change(logPrefix: string, costsRetries: boolean, send: () => Promise<unknown>): Promise<void> {
    const failure = {
      logPrefix,
      show: (caught: unknown) => errors.setError(caught),
      after: costsRetries ? information.refreshPinRetries : undefined,
    };
    return whileFlagged(state.isLoading, () =>
      rejectingWithText(failure, async () => {
        errors.setError();
        await send();
        await information.fetchDeviceInfo();
      }),
    );
  }

  // A key without a PIN has no retries to lose.
  function setPin(pin: string): Promise<void> {
    return change('[DeviceStore] Failed to set PIN:', false, () => commands.set_pin({ pin }));
  }

  function changePin(currentPin: string, newPin: string): Promise<void> {
    return change('[DeviceStore] Failed to change PIN:', true, () => commands.change_pin({ currentPin, newPin }));
  }

  // Without a PIN the key is sent the new minimum unauthenticated.
  function setMinPinLength(pin: string | null | undefined, minLength: number): Promise<void> {
    return change('[DeviceStore] Failed to set min PIN length:', true, () =>
      commands.set_min_pin_length({ pin: pinOrNull(pin), minLength }),
    );
  }

  function forceChangePin(pin: string): Promise<void> {
    return change('[DeviceStore] Failed to force change PIN:', true, () => commands.force_change_pin({ pin }));
  }

  function toggleAlwaysUv(pin: string): Promise<void> {
    return change('[DeviceStore] Failed to toggle always UV:', true, () => commands.toggle_always_uv({ pin }));
  }

  return { setPin, changePin, setMinPinLength, forceChangePin, toggleAlwaysUv };
}
