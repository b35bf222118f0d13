// Gives an element the focus when it appears, as a form step that has just
// been shown expects typing (the HTML autofocus attribute acts on page load
// only). The page is not scrolled: a simulator that opens with a form must not
// pull its lesson's text out of view.
import type { Directive } from 'vue';

export const vFocusOnShow: Directive<HTMLElement> = { mounted: (element) => element.focus({ preventScroll: true }) };
