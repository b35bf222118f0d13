// Which documentation section the reader is at: the contents entry follows
// the scroll through an intersection observer, and a click marks its entry at
// once. Where the web view has no intersection observer, only clicks do.
import { nextTick, onBeforeUnmount, onMounted, ref, watch, type Ref, type WatchSource } from 'vue';

// A card counts while it crosses the band from just below the header down to
// 30 % of the window's height.
export const observerOptions: IntersectionObserverInit = { rootMargin: '-80px 0px -70% 0px', threshold: 0 };

export const sectionIdAttribute = 'data-section-id';

// The id of the topmost reported card that now intersects, or null when none
// does (the active entry then stays as it is).
export function topmostIntersecting(entries: readonly IntersectionObserverEntry[]): string | null {
  const intersecting = entries
    .filter((entry) => entry.isIntersecting)
    .sort((a, b) => a.boundingClientRect.top - b.boundingClientRect.top);
  return intersecting[0]?.target.getAttribute(sectionIdAttribute) ?? null;
}

export function useActiveSection(container: Ref<HTMLElement | null>, firstId: () => string | null, redrawn: WatchSource<unknown>) {
  const activeId = ref<string | null>(null);
  let observer: IntersectionObserver | null = null;

  function observe(): void {
    observer?.disconnect();
    observer = null;
    if (typeof IntersectionObserver === 'undefined' || !container.value) return;
    observer = new IntersectionObserver((entries) => {
      const id = topmostIntersecting(entries);
      if (id !== null) activeId.value = id;
    }, observerOptions);
    for (const card of container.value.querySelectorAll(`[${sectionIdAttribute}]`)) observer.observe(card);
  }

  onMounted(() => {
    activeId.value = firstId();
    observe();
  });
  // The cards are drawn anew in the other language: watch the new ones.
  watch(redrawn, () => {
    void nextTick(() => requestAnimationFrame(observe));
  });
  onBeforeUnmount(() => {
    observer?.disconnect();
    observer = null;
  });

  return { activeId, choose: (id: string) => (activeId.value = id) };
}
