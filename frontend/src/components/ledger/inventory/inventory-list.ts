// The records the inventory shows: newest activity first, through the filters.
import { computed, ref, type Ref } from 'vue';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { colorsInUse, emptyFilter, isFilterActive, matchesFilter, tagsInUse } from './record-filters';
import { sortByLastActivity } from './record-order';

export function useInventoryList(records: Ref<RegisteredKeyRecord[]>) {
  const filter = ref(emptyFilter());
  const isFiltering = computed(() => isFilterActive(filter.value));
  const shown = computed(() => sortByLastActivity(records.value).filter((record) => matchesFilter(record, filter.value)));
  const colors = computed(() => colorsInUse(records.value));
  const tags = computed(() => tagsInUse(records.value));

  function filterBy(part: { color?: string; tag?: string }): void {
    filter.value = { ...filter.value, ...part };
  }

  return { filter, isFiltering, shown, colors, tags, filterBy };
}
