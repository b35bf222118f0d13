// The keyboard of the key dialogs, which may lie one above another (the PIN
// dialog over the option dialog): the dialog in front takes Escape as its
// close button and keeps Tab inside itself; focus moves into a dialog when it
// opens and back to where it was when it closes.
import { nextTick, onBeforeUnmount, watch, type Ref } from 'vue';
import { focusableElements, keepTabInside } from './focus-trap';

// Open dialogs, the one in front last.
const openDialogs: symbol[] = [];

export interface ModalKeyboardOptions {
  open: () => boolean;
  // The element that holds the dialog's controls; present while it is open.
  container: Ref<HTMLElement | null>;
  onEscape: () => void;
  // Where the focus goes on opening; by default the first field, else the
  // first control.
  initialFocus?: () => HTMLElement | null | undefined;
}

function firstField(container: HTMLElement): HTMLElement | undefined {
  const focusable = focusableElements(container);
  return focusable.find((element) => element.matches('input, select, textarea')) ?? focusable[0];
}

export function useModalKeyboard(options: ModalKeyboardOptions): void {
  const self = Symbol('dialog');
  let focusBeforeOpening: HTMLElement | null = null;

  const inFront = () => openDialogs[openDialogs.length - 1] === self;

  function onKeyDown(event: KeyboardEvent): void {
    const container = options.container.value;
    if (!inFront() || !container || event.isComposing) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      options.onEscape();
    } else if (event.key === 'Tab') {
      keepTabInside(event, container);
    }
  }

  function opened(): void {
    focusBeforeOpening = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    openDialogs.push(self);
    document.addEventListener('keydown', onKeyDown, true);
    void nextTick(() => {
      const container = options.container.value;
      if (!container) return;
      (options.initialFocus?.() ?? firstField(container))?.focus();
    });
  }

  function closed(): void {
    const position = openDialogs.indexOf(self);
    if (position < 0) return;
    openDialogs.splice(position, 1);
    document.removeEventListener('keydown', onKeyDown, true);
    if (focusBeforeOpening?.isConnected) focusBeforeOpening.focus();
    focusBeforeOpening = null;
  }

  watch(options.open, (open) => (open ? opened() : closed()), { immediate: true });
  onBeforeUnmount(closed);
}
