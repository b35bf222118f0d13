// A dialog's keyboard: focus moves into the dialog when it opens, stays in it
// while it is open, and goes back to where it was when it closes; Escape asks
// the dialog to close (the dialog decides whether it can).
import { nextTick, onBeforeUnmount, watch, type Ref } from 'vue';
import { focusableElements, useFocusTrap } from './focus-trap';

export function useDialogKeyboard(isOpen: () => boolean, panel: Ref<HTMLElement | null>, onEscape: () => void): void {
  useFocusTrap(panel);
  let focusBefore: HTMLElement | null = null;

  function onKeyDown(event: KeyboardEvent): void {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    event.preventDefault();
    onEscape();
  }

  function stopListening(): void {
    document.removeEventListener('keydown', onKeyDown);
  }

  watch(
    isOpen,
    async (open) => {
      if (open) {
        focusBefore = document.activeElement instanceof HTMLElement ? document.activeElement : null;
        document.addEventListener('keydown', onKeyDown);
        await nextTick();
        if (panel.value) focusableElements(panel.value)[0]?.focus();
      } else {
        stopListening();
        if (focusBefore?.isConnected) focusBefore.focus();
        focusBefore = null;
      }
    },
    { immediate: true },
  );

  onBeforeUnmount(stopListening);
}
