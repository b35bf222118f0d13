// The inventory's search, colour and tag filters, and the choices they offer.
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { trimWhiteSpace } from '../../../text/white-space';
import { colorPalette } from './color-palette';

export interface InventoryFilter {
  text: string;
  color: string | null;
  tag: string | null;
}

export function emptyFilter(): InventoryFilter {
  return { text: '', color: null, tag: null };
}

function searchTerm(filter: InventoryFilter): string {
  return trimWhiteSpace(filter.text).toLowerCase();
}

export function isFilterActive(filter: InventoryFilter): boolean {
  return searchTerm(filter) !== '' || filter.color !== null || filter.tag !== null;
}

// Custom-field values are not searched.
function containsTerm(record: RegisteredKeyRecord, term: string): boolean {
  return [record.memo, record.nickname, record.productName, ...record.tags].some((text) => text.toLowerCase().includes(term));
}

export function matchesFilter(record: RegisteredKeyRecord, filter: InventoryFilter): boolean {
  const term = searchTerm(filter);
  return (
    (filter.color === null || record.colorTag === filter.color) &&
    (filter.tag === null || record.tags.includes(filter.tag)) &&
    (term === '' || containsTerm(record, term))
  );
}

// The palette's colours in palette order, then any other colour in the order
// the ledger first uses it.
export function colorsInUse(records: readonly RegisteredKeyRecord[]): string[] {
  const used = new Set(records.map((record) => record.colorTag).filter((color) => color !== ''));
  const fromPalette = colorPalette.filter((color) => used.has(color));
  const others = [...used].filter((color) => !(colorPalette as readonly string[]).includes(color));
  return [...fromPalette, ...others];
}

// Every distinct tag, trimmed, in code-unit order.
export function tagsInUse(records: readonly RegisteredKeyRecord[]): string[] {
  const tags = new Set(records.flatMap((record) => record.tags.map(trimWhiteSpace)).filter((tag) => tag !== ''));
  return [...tags].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

// Choosing the chosen value again lifts that filter.
export function toggled<T>(current: T | null, chosen: T): T | null {
  return current === chosen ? null : chosen;
}
