// The outcome of an action, shown inline for ten seconds; one state per
// screen or purpose, drawn by FeedbackAlert. The state keeps what to say, not
// the finished text: catalogue messages and mapped failures are drawn in the
// language shown now, so a language switch redraws them.
import { computed, getCurrentInstance, onUnmounted, reactive, shallowRef } from 'vue';
import { failureText } from '../errors/translate-fido-error';
import { catalogueText, isKeptText, mappedFailure, textOf, type AlertText, type CatalogueMessage } from './alert-text';

export type AlertType = 'success' | 'error' | 'warning' | 'info';

export const alertDisplayMs = 10_000;

// A reactive object: templates read `alert.message` and `alert.type` directly.
export interface FeedbackAlertState {
  readonly message: string | null;
  type: AlertType;
  show(text: AlertText | null | undefined, type?: AlertType, durationMs?: number): void;
  // A failure of a key or the back end, through the error mapper; a message
  // kept until drawn is shown as it is.
  showError(failure?: unknown, fallback?: CatalogueMessage): void;
  // A failure that has nothing to do with a key (a file that could not be
  // written), shown as its text came.
  showErrorAsItCame(failure: unknown): void;
  showSuccess(text: AlertText): void;
  showInfo(text: AlertText): void;
  showWarning(text: AlertText): void;
  clear(): void;
}

export function useFeedbackAlert(): FeedbackAlertState {
  let hideTimer: ReturnType<typeof setTimeout> | null = null;
  const shown = shallowRef<AlertText | null>(null);

  const state = reactive({
    message: computed(() => (shown.value === null ? null : textOf(shown.value))),
    type: 'info' as AlertType,
    show,
    showError(failure?: unknown, fallback?: CatalogueMessage) {
      show(isKeptText(failure) ? failure : mappedFailure(failure, fallback), 'error');
    },
    showErrorAsItCame(failure: unknown) {
      const text = failureText(failure);
      show(text === '' ? catalogueText('common.error') : text, 'error');
    },
    showSuccess: (text: AlertText) => show(text, 'success'),
    showInfo: (text: AlertText) => show(text, 'info'),
    showWarning: (text: AlertText) => show(text, 'warning'),
    clear,
  }) as unknown as FeedbackAlertState;

  function clear(): void {
    if (hideTimer !== null) clearTimeout(hideTimer);
    hideTimer = null;
    shown.value = null;
  }

  function show(text: AlertText | null | undefined, type: AlertType = 'info', durationMs = alertDisplayMs): void {
    clear();
    if (!text) return;
    shown.value = text;
    state.type = type;
    if (durationMs > 0) {
      hideTimer = setTimeout(() => {
        hideTimer = null;
        shown.value = null;
      }, durationMs);
    }
  }

  // The screen that made the state takes its timer with it.
  if (getCurrentInstance()) onUnmounted(clear);

  return state;
}
