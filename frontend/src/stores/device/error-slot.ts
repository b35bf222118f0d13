// The store's failure message: mapped into the language shown whenever it is
// read, so a language switch redraws it, and gone again after a while.
import { computed, onScopeDispose, shallowRef } from 'vue';
import { failureText, translateFidoError } from '../../errors/translate-fido-error';

// A failure message disappears by itself after this long.
export const deviceErrorDisplayMs = 10_000;

export function useErrorSlot() {
  const failure = shallowRef<string | null>(null);
  const error = computed(() => (failure.value === null ? null : translateFidoError(failure.value)));
  let errorTimer: ReturnType<typeof setTimeout> | null = null;

  function cancelErrorTimer(): void {
    if (errorTimer !== null) clearTimeout(errorTimer);
    errorTimer = null;
  }

  // Without a failure the message is cleared.
  function setError(given?: unknown, hideAfterMs = deviceErrorDisplayMs): void {
    cancelErrorTimer();
    const text = failureText(given);
    failure.value = text === '' ? null : text;
    if (failure.value !== null && hideAfterMs > 0) {
      errorTimer = setTimeout(() => {
        errorTimer = null;
        failure.value = null;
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
