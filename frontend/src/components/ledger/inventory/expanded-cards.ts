// Which record cards are open. The current key's card opens by itself: when
// the screen is shown and whenever another record becomes the current one.
import { ref, watch, type Ref } from 'vue';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';

export function useExpandedCards(currentRecord: Ref<RegisteredKeyRecord | null>) {
  const expanded = ref(new Set<string>());

  function expand(id: string): void {
    if (!expanded.value.has(id)) expanded.value = new Set([...expanded.value, id]);
  }

  function collapse(id: string): void {
    const rest = new Set(expanded.value);
    rest.delete(id);
    expanded.value = rest;
  }

  function toggle(id: string): void {
    if (expanded.value.has(id)) collapse(id);
    else expand(id);
  }

  function expandAll(ids: readonly string[]): void {
    expanded.value = new Set(ids);
  }

  function collapseAll(): void {
    expanded.value = new Set();
  }

  watch(
    () => currentRecord.value?.id,
    (id) => {
      if (id !== undefined) expand(id);
    },
    { immediate: true },
  );

  return { expanded, expand, collapse, toggle, expandAll, collapseAll };
}
