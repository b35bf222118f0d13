// Which documentation section the reader is at: the contents entry follows
// the scroll through an intersection observer, and a click marks its entry at
// once. Where the web view has no intersection observer, only clicks do.
import { nextTick, onBeforeUnmount, onMounted, ref, watch, type Ref, type WatchSource } from 'vue';

// A card counts while it crosses the band from just below the header down to
// 30 % of the window's height.
export const observerOptions: IntersectionObserverInit = { rootMargin: '-80px 0px -70% 0px', threshold: 0 };

export const sectionIdAttribute = 'data-section-id';

// The cards in the band, from the observer's reports. A report names only the
// cards that entered or left since the last one: a card that entered beside
// the one above it (both in one report when frames are few) is marked when
// that one leaves, which it alone reports.
export class CardsInBand {
  private readonly inside = new Set<Element>();

  take(entries: readonly IntersectionObserverEntry[]): void {
    for (const entry of entries) {
      if (entry.isIntersecting) this.inside.add(entry.target);
      else this.inside.delete(entry.target);
    }
  }

  // The id of the first of them in the page, or null when none is in the band
  // (the active entry then stays as it is).
  topmostId(): string | null {
    let topmost: Element | null = null;
    for (const card of this.inside) {
      if (topmost === null || card.compareDocumentPosition(topmost) & Node.DOCUMENT_POSITION_FOLLOWING) topmost = card;
    }
    return topmost?.getAttribute(sectionIdAttribute) ?? null;
  }
}

export function useActiveSection(container: Ref<HTMLElement | null>, firstId: () => string | null, redrawn: WatchSource<unknown>) {
  const activeId = ref<string | null>(null);
  let observer: IntersectionObserver | null = null;

  function observe(): void {
    observer?.disconnect();
    observer = null;
    if (typeof IntersectionObserver === 'undefined' || !container.value) return;
    const band = new CardsInBand();
    observer = new IntersectionObserver((entries) => {
      band.take(entries);
      const id = band.topmostId();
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
