// How the store's actions fail: every failure is logged with the action's
// prefix (the frame forwards console errors to the application log); dialog
// actions also reject with the back end's text, untranslated, so the dialog
// words it its own way.
import type { Ref } from 'vue';
import { failureText } from '../../errors/translate-fido-error';

export interface DialogFailure {
  // Written before the failure.
  logPrefix: string;
  // Puts the failure in the store's message slot as well.
  show?: (failure: unknown) => void;
  // Awaited before the rejection, e.g. to read the PIN retries again.
  after?: () => Promise<unknown>;
}

export async function rejectingWithText<T>(failure: DialogFailure, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (caught) {
    console.error(failure.logPrefix, caught);
    failure.show?.(caught);
    await failure.after?.();
    throw failureText(caught);
  }
}

// For cancels: they never fail towards the caller.
export async function onlyLogging(logPrefix: string, run: () => Promise<unknown>): Promise<void> {
  try {
    await run();
  } catch (failure) {
    console.error(logPrefix, failure);
  }
}

// The flag is on exactly while the run lasts, whatever its outcome.
export async function whileFlagged<T>(flag: Ref<boolean>, run: () => Promise<T>): Promise<T> {
  flag.value = true;
  try {
    return await run();
  } finally {
    flag.value = false;
  }
}
