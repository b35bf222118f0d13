// A dialog that swaps its content (a prompt for a list, a form for a
// progress view) takes the focus along: when the focused element went with
// the old content, the new one's first field, or else its first control,
// gets the focus, so the keyboard goes on where the eye does.
import { nextTick, watch, type Ref, type WatchSource } from 'vue';
import { focusableElements } from './focus-trap';

export function useFocusOnViewChange(view: WatchSource<unknown>, region: Ref<HTMLElement | null>): void {
  watch(view, async () => {
    await nextTick();
    const content = region.value;
    if (!content || content.contains(document.activeElement)) return;
    const focusable = focusableElements(content);
    (focusable.find((element) => element.matches('input')) ?? focusable[0])?.focus();
  });
}
