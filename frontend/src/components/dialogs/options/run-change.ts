// How every tab of the option dialog applies a change: busy while it runs
// (which also holds the dialog's close button), the success shown, a failure
// logged and shown mapped to a message, unless the tab words it itself.
import type { Ref } from 'vue';
import type { CatalogueMessage } from '../../../alerts/alert-text';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';

export interface ChangeRun {
  busy: Ref<boolean>;
  alert: FeedbackAlertState;
  logPrefix: string;
  // Makes the change and answers its success message.
  change: () => Promise<CatalogueMessage>;
  // A message of the tab's own for this failure, or null for the mapped one.
  ownFailureMessage?: () => CatalogueMessage | null;
}

export async function runChange(run: ChangeRun): Promise<void> {
  run.busy.value = true;
  try {
    run.alert.showSuccess(await run.change());
  } catch (failure) {
    console.error(run.logPrefix, failure);
    run.alert.showError(run.ownFailureMessage?.() ?? failure);
  } finally {
    run.busy.value = false;
  }
}
