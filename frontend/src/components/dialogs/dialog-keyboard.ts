// A dialog's keyboard. Dialogs may lie one above another (the PIN dialog over
// the option dialog), and only the one in front listens: Escape asks it to
// close (the dialog decides whether it can), Tab stays inside it, and focus
// that lands outside it comes back. Focus moves into a dialog when it opens
// and back to where it was when it closes.
import { nextTick, onBeforeUnmount, watch, type Ref } from 'vue';
import { focusableElements, keepTabInside } from './focus-trap';

// Open dialogs, the one in front last.
const openDialogs: symbol[] = [];

// `initialFocus` names what takes focus on opening; by default the panel
// itself (it needs tabindex="-1"): a control focused at once would show its
// tooltip over the dialog.
export function useDialogKeyboard(
  isOpen: () => boolean,
  panel: Ref<HTMLElement | null>,
  onEscape: () => void,
  initialFocus?: () => HTMLElement | null | undefined,
): void {
  const self = Symbol('dialog');
  let focusBefore: HTMLElement | null = null;

  const inFront = () => openDialogs[openDialogs.length - 1] === self;

  function onKeyDown(event: KeyboardEvent): void {
    const dialog = panel.value;
    if (!inFront() || !dialog || event.defaultPrevented || event.isComposing) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      onEscape();
    } else if (event.key === 'Tab') {
      keepTabInside(event, dialog);
    }
  }

  function onFocusIn(event: FocusEvent): void {
    const dialog = panel.value;
    if (!inFront() || !dialog || !(event.target instanceof Node) || dialog.contains(event.target)) return;
    dialog.focus();
  }

  function listen(): void {
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusin', onFocusIn, true);
  }

  function stopListening(): void {
    document.removeEventListener('keydown', onKeyDown, true);
    document.removeEventListener('focusin', onFocusIn, true);
  }

  async function opened(): Promise<void> {
    focusBefore = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    openDialogs.push(self);
    listen();
    await nextTick();
    (initialFocus?.() ?? panel.value)?.focus();
  }

  async function closed(): Promise<void> {
    const position = openDialogs.indexOf(self);
    if (position < 0) return;
    openDialogs.splice(position, 1);
    stopListening();
    const returnTo = focusBefore;
    focusBefore = null;
    // Once the dialog is gone, so that nothing of it keeps the focus.
    await nextTick();
    if (returnTo?.isConnected) returnTo.focus();
  }

  watch(isOpen, (open) => void (open ? opened() : closed()), { immediate: true });
  onBeforeUnmount(() => void closed());
}

// For dialogs whose content opens on a form: its first field, else its first
// control.
export function firstFieldOf(panel: HTMLElement | null): HTMLElement | undefined {
  if (!panel) return undefined;
  const focusable = focusableElements(panel);
  return focusable.find((element) => element.matches('input, select, textarea')) ?? focusable[0];
}
