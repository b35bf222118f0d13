// The key listener that switches developer mode on when the unlock sequence
// is typed outside input fields.
import { onBeforeUnmount, onMounted } from 'vue';
import { appendUnlockKey, isIgnoredUnlockKey } from '../../stores/devMode';

// Installs the listener while the calling component is mounted; answers an
// operation that forgets what was typed so far.
export function useDevModeUnlock(onSequenceTyped: () => void | Promise<void>): () => void {
  let buffer: string[] = [];

  function onKeyDown(event: KeyboardEvent): void {
    // Autofill and some input methods send key events without a key value.
    if (typeof event.key !== 'string' || isIgnoredUnlockKey(event)) return;
    const progress = appendUnlockKey(buffer, event.key);
    buffer = progress.buffer;
    if (progress.complete) void onSequenceTyped();
  }

  onMounted(() => window.addEventListener('keydown', onKeyDown));
  onBeforeUnmount(() => window.removeEventListener('keydown', onKeyDown));

  return () => {
    buffer = [];
  };
}
