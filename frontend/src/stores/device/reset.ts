// The factory reset of the one connected key: the direct command and the
// wizard that waits for unplugging, inserting and the touch. While the wizard
// runs, status events fetch nothing (the key comes and goes on purpose).
import { commands } from '../../api/commands';
import { onlyLogging, rejectingWithText, whileFlagged } from './action-failures';
import type { ErrorSlot } from './error-slot';
import type { KeyInformation } from './information';
import type { KeyState } from './key-state';

export function useReset(state: KeyState, information: KeyInformation, errors: ErrorSlot) {
  const showing = (logPrefix: string) => ({ logPrefix, show: (caught: unknown) => errors.setError(caught) });

  function resetDevice(): Promise<void> {
    return whileFlagged(state.isLoading, () =>
      rejectingWithText(showing('[DeviceStore] Failed to reset device:'), async () => {
        errors.setError();
        await commands.reset_device();
        await information.fetchDeviceInfo();
      }),
    );
  }

  // Lasts for the whole wizard; its steps arrive as reset-progress events.
  // `whenReset` runs once the key is reset, before the completion is noted:
  // the frame's notice of it reads what the caller settles there (which
  // ledger record the reset key had).
  async function startResetWizard(whenReset?: () => void): Promise<void> {
    await whileFlagged(state.isResetting, () =>
      rejectingWithText(showing('[DeviceStore] Failed to complete reset wizard:'), async () => {
        errors.setError();
        await commands.start_reset_wizard();
        whenReset?.();
        state.resetCompletedAt.value = Date.now();
      }),
    );
    // Only once the flag is down: a status event that came while it was up
    // (the key back, perhaps under another path) fetched nothing, and a fetch
    // begun for the old selection would be dropped as stale.
    await information.fetchDeviceInfo();
  }

  function cancelReset(): Promise<void> {
    return onlyLogging('[DeviceStore] Failed to cancel reset:', () => commands.cancel_reset());
  }

  return { resetDevice, startResetWizard, cancelReset };
}
