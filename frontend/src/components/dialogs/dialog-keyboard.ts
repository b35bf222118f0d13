// A dialog's keyboard: focus moves into the dialog's panel when it opens, stays in it
// while it is open, and goes back to where it was when it closes; Escape asks
// the dialog to close (the dialog decides whether it can).
import { nextTick, onBeforeUnmount, watch, type Ref } from 'vue';
import { useFocusTrap } from './focus-trap';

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
        // The panel itself takes focus (it needs tabindex="-1"): a control
        // focused at once would show its tooltip over the dialog.
        await nextTick();
        panel.value?.focus();
      } else {
        stopListening();
        const returnTo = focusBefore;
        focusBefore = null;
        // Once the dialog is gone, or its focus trap would take focus back.
        await nextTick();
        if (returnTo?.isConnected) returnTo.focus();
      }
    },
    { immediate: true },
  );

  onBeforeUnmount(stopListening);
}
