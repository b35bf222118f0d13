// Text boxes limited in characters as the back end counts them: in code
// points, where the browser's maxlength counts UTF-16 units and so lets an
// emoji cost two. The box's text is cut after each change instead; what went
// over the limit is dropped from just before the caret, where it was typed or
// pasted, and the caret stays after what remains.
import type { Directive } from 'vue';

export interface CutText {
  text: string;
  caret: number;
}

// Carets are UTF-16 offsets, as the DOM gives and takes them.
export function cutToCodePoints(text: string, caret: number, limit: number): CutText {
  const before = [...text.slice(0, caret)];
  const after = [...text.slice(caret)];
  const excess = before.length + after.length - limit;
  if (excess <= 0) return { text, caret };
  const keptBefore = before.slice(0, Math.max(before.length - excess, 0)).join('');
  const keptAfter = after.slice(0, limit - [...keptBefore].length).join('');
  return { text: keptBefore + keptAfter, caret: keptBefore.length };
}

type TextBox = HTMLInputElement | HTMLTextAreaElement;

const limits = new WeakMap<TextBox, number | undefined>();

function cut(box: TextBox): boolean {
  const limit = limits.get(box);
  if (limit === undefined) return false;
  const result = cutToCodePoints(box.value, box.selectionStart ?? box.value.length, limit);
  if (result.text === box.value) return false;
  box.value = result.text;
  box.setSelectionRange(result.caret, result.caret);
  return true;
}

// Registered before the element's own input handlers (the directive's created
// hook runs before Vue sets them), so they read the text already cut. v-model
// registers its handler in its own created hook: write this directive before
// it, as hooks run in the order written. Text an input method is still
// composing is left alone until it is committed.
function onInput(event: Event): void {
  if ((event as InputEvent).isComposing) return;
  cut(event.currentTarget as TextBox);
}

// The handlers saw the composed text on its way in: they hear of the cut.
function onCompositionEnd(event: Event): void {
  const box = event.currentTarget as TextBox;
  if (cut(box)) box.dispatchEvent(new Event('input', { bubbles: true }));
}

// `v-code-point-limit="n"` on an input or a text area, in place of maxlength;
// undefined sets no limit.
export const vCodePointLimit: Directive<TextBox, number | undefined> = {
  created(box, { value }) {
    limits.set(box, value);
    box.addEventListener('input', onInput);
    box.addEventListener('compositionend', onCompositionEnd);
  },
  updated(box, { value }) {
    limits.set(box, value);
  },
  unmounted(box) {
    limits.delete(box);
    box.removeEventListener('input', onInput);
    box.removeEventListener('compositionend', onCompositionEnd);
  },
};
