// The tools' copy buttons: the text goes to the clipboard and the button used
// shows "Copied!" for two seconds, or until another copy button is used.
import { onBeforeUnmount, ref } from 'vue';

export function useCopyFeedback() {
  const copiedId = ref<string | null>(null);
  let timer: ReturnType<typeof setTimeout> | undefined;
  onBeforeUnmount(() => clearTimeout(timer));

  async function copy(id: string, text: string): Promise<void> {
    try {
      await navigator.clipboard.writeText(text);
      copiedId.value = id;
      clearTimeout(timer);
      timer = setTimeout(() => (copiedId.value = null), 2000);
    } catch (failure) {
      console.error('Copy failed:', failure);
    }
  }
  return { copiedId, copy };
}
