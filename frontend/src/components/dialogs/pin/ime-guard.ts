// Enter in a form dialog: it submits, but not while an input method is
// composing text (that Enter confirms the composition), and not while a
// required field is still blank (it moves there instead).
import { getCurrentInstance, onUnmounted } from 'vue';

// WebKit delivers the Enter that ends a composition after compositionend, so
// the guard holds a moment longer.
export const compositionSettleMs = 100;

// The key code input methods report for every key they take.
const imeKeyCode = 229;

const nonTextTypes = new Set(['range', 'checkbox', 'radio', 'submit', 'button', 'reset', 'file', 'color', 'image']);

function isTextInput(target: EventTarget | null): target is HTMLInputElement {
  return target instanceof HTMLInputElement && !nonTextTypes.has(target.type.toLowerCase());
}

function isLaidOut(input: HTMLInputElement): boolean {
  return input.offsetParent !== null || input.getClientRects().length > 0;
}

function candidatesOf(form: HTMLFormElement): HTMLInputElement[] {
  return [...form.querySelectorAll('input')].filter(
    (input) => input.type !== 'hidden' && !input.disabled && !input.readOnly && isTextInput(input) && isLaidOut(input),
  );
}

// The blank field Enter should move to, or null when the form is complete.
function blankFieldAfter(current: HTMLInputElement, candidates: HTMLInputElement[]): HTMLInputElement | null {
  const required = candidates.filter((input) => input.required);
  const pool = required.length > 0 ? required : candidates;
  const blank = pool.filter((input) => input.value.trim() === '');
  if (blank.length === 0) return null;
  const position = candidates.indexOf(current);
  return blank.find((input) => candidates.indexOf(input) > position) ?? blank[0]!;
}

export interface ImeGuard {
  onCompositionStart(): void;
  onCompositionEnd(): void;
  isImeEvent(event: KeyboardEvent): boolean;
  handleEnterKey(event: KeyboardEvent, submit: () => unknown): void;
}

export function useImeGuard(): ImeGuard {
  let composing = false;
  let settleTimer: ReturnType<typeof setTimeout> | null = null;

  function cancelSettling(): void {
    if (settleTimer !== null) clearTimeout(settleTimer);
    settleTimer = null;
  }

  function onCompositionStart(): void {
    cancelSettling();
    composing = true;
  }

  function onCompositionEnd(): void {
    cancelSettling();
    settleTimer = setTimeout(() => {
      settleTimer = null;
      composing = false;
    }, compositionSettleMs);
  }

  function isImeEvent(event: KeyboardEvent): boolean {
    return composing || event.isComposing || event.keyCode === imeKeyCode;
  }

  function handleEnterKey(event: KeyboardEvent, submit: () => unknown): void {
    if (event.key !== 'Enter') return;
    if (isImeEvent(event)) {
      // Once the composition has ended the browser would take this Enter as
      // a form submission of its own; the Enter the input method takes
      // (composing, key code 229) is left alone.
      if (!event.isComposing && event.keyCode !== imeKeyCode) event.preventDefault();
      return;
    }
    const input = event.target;
    if (!isTextInput(input)) return;
    event.preventDefault();
    const form = input.form;
    const candidates = form ? candidatesOf(form) : [];
    const blank = candidates.length > 1 ? blankFieldAfter(input, candidates) : null;
    if (blank === null) {
      void submit();
      return;
    }
    blank.focus();
    if (blank.value !== '') blank.select();
  }

  if (getCurrentInstance()) onUnmounted(cancelSettling);

  return { onCompositionStart, onCompositionEnd, isImeEvent, handleEnterKey };
}
