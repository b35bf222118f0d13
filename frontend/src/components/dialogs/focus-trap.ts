// Keeps keyboard focus inside a dialog that must be answered before anything
// else: Tab and Shift+Tab wrap around its focusable elements, and focus that
// lands outside it is brought back.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';

const focusableSelector = [
  'a[href]',
  'button:not([disabled])',
  'input:not([type="hidden"]):not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

function isDisplayed(element: HTMLElement): boolean {
  return element.getClientRects().length > 0;
}

export function focusableElements(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(focusableSelector)].filter(
    (element) => isDisplayed(element) && !(element as HTMLElement & { disabled?: boolean }).disabled && element.tabIndex !== -1,
  );
}

// Tab and Shift+Tab wrap around the container's focusable elements; from
// outside it, they enter it.
export function keepTabInside(event: KeyboardEvent, container: HTMLElement): void {
  const focusable = focusableElements(container);
  if (focusable.length === 0) {
    event.preventDefault();
    return;
  }
  const first = focusable[0]!;
  const last = focusable[focusable.length - 1]!;
  const active = document.activeElement;
  const outside = !(active instanceof Node) || !container.contains(active);
  if (event.shiftKey && (outside || active === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (outside || active === last)) {
    event.preventDefault();
    first.focus();
  }
}

export function useFocusTrap(container: Ref<HTMLElement | null>): void {
  function onKeyDown(event: KeyboardEvent): void {
    const dialog = container.value;
    if (event.key === 'Tab' && dialog) keepTabInside(event, dialog);
  }

  function onFocusIn(event: FocusEvent): void {
    const dialog = container.value;
    if (!dialog || !(event.target instanceof Node) || dialog.contains(event.target)) return;
    focusableElements(dialog)[0]?.focus();
  }

  onMounted(() => {
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusin', onFocusIn, true);
  });
  onBeforeUnmount(() => {
    document.removeEventListener('keydown', onKeyDown, true);
    document.removeEventListener('focusin', onFocusIn, true);
  });
}
