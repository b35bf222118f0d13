// Gives a field the focus when it appears (on a component such as PinInput,
// the first field inside it), as a form step that has just been shown
// expects typing; the HTML autofocus attribute acts on page load only. The
// page is not scrolled: a simulator that opens with a form must not pull its
// lesson's text out of view.
import type { Directive } from 'vue';

export const vFocusOnShow: Directive<HTMLElement> = {
  mounted(element) {
    const field = element instanceof HTMLInputElement ? element : element.querySelector('input');
    field?.focus({ preventScroll: true });
  },
};
