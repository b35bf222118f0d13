// The store's failure message: mapped into the UI language when it is set,
// and gone again after a while.
import { onScopeDispose, ref } from 'vue';
import { failureText, translateFidoError } from '../../errors/translate-fido-error';

// A failure message disappears by itself after this long.
export const deviceErrorDisplayMs = 10_000;

export function useErrorSlot() {
  // Already mapped to a message of the language current when it was set.
  const error = ref<string | null>(null);
  let errorTimer: ReturnType<typeof setTimeout> | null = null;

  function cancelErrorTimer(): void {
    if (errorTimer !== null) clearTimeout(errorTimer);
    errorTimer = null;
  }

  // Without a failure the message is cleared.
  function setError(failure?: unknown, hideAfterMs = deviceErrorDisplayMs): void {
    cancelErrorTimer();
    const text = failureText(failure);
    error.value = text === '' ? null : translateFidoError(text);
    if (error.value !== null && hideAfterMs > 0) {
      errorTimer = setTimeout(() => {
        errorTimer = null;
        error.value = null;
      }, hideAfterMs);
    }
  }

  function clearError(): void {
    setError();
  }

  onScopeDispose(cancelErrorTimer);

  return { error, setError, clearError };
}

export type ErrorSlot = ReturnType<typeof useErrorSlot>;
