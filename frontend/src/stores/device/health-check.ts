// The key's health check. It may try the PIN, so the retries are read again
// after it, whatever its outcome; the dialog shows what went wrong.
import { commands } from '../../api/commands';
import { rejectingWithText, whileFlagged } from './action-failures';
import type { KeyInformation } from './information';
import type { KeyState } from './key-state';
import { pinOrNull } from './pin-argument';

export function useHealthCheck(state: KeyState, information: KeyInformation) {
  // Answers the report as the back end gave it.
  function runHealthCheck(pin?: string | null, registeredRecordId?: string | null): Promise<unknown> {
    const failure = { logPrefix: '[DeviceStore] Health check failed:', after: information.refreshPinRetries };
    return whileFlagged(state.isHealthChecking, () =>
      rejectingWithText(failure, async () => {
        const report = await commands.run_health_check({ pin: pinOrNull(pin), registeredRecordId: registeredRecordId || null });
        await information.refreshPinRetries();
        return report;
      }),
    );
  }

  return { runHealthCheck };
}
