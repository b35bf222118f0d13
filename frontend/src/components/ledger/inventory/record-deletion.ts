// The delete confirmation inside a record's card. A failed deletion leaves
// the confirmation open, without a message: the store has logged it.
import { ref } from 'vue';
import { useKeyStore } from '../../../stores/keyStore';

export function useRecordDeletion(onDeleted: (id: string) => void) {
  const keyStore = useKeyStore();
  const confirmingId = ref<string | null>(null);
  const isDeleting = ref(false);

  function ask(id: string): void {
    confirmingId.value = id;
  }

  function cancel(): void {
    if (!isDeleting.value) confirmingId.value = null;
  }

  async function confirm(): Promise<void> {
    const id = confirmingId.value;
    if (id === null || isDeleting.value) return;
    isDeleting.value = true;
    try {
      await keyStore.deleteKey(id);
      confirmingId.value = null;
      onDeleted(id);
    } catch {
      // Open for another try.
    } finally {
      isDeleting.value = false;
    }
  }

  return { confirmingId, isDeleting, ask, cancel, confirm };
}
