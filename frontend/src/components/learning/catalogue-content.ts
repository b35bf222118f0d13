// Structured parts of the catalogue (lists of sections, blocks and terms, and
// records such as the glossary's primer), as the current language has them
// and English where it lacks them. They follow a language switch.
import { computed, type ComputedRef } from 'vue';
import { useI18n } from 'vue-i18n';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Anything but a list reads as an empty one, so a catalogue without the list
// draws an empty page instead of failing.
export function useCatalogueList<T>(path: string): ComputedRef<T[]> {
  const { tm } = useI18n();
  return computed(() => {
    const value: unknown = tm(path);
    return Array.isArray(value) ? (value as T[]) : [];
  });
}

// A record with the given member, or null when the catalogue has none.
export function useCatalogueRecord<T>(path: string, member: string): ComputedRef<T | null> {
  const { tm } = useI18n();
  return computed(() => {
    const value: unknown = tm(path);
    return isRecord(value) && member in value ? (value as T) : null;
  });
}
