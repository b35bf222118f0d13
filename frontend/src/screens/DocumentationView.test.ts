import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, type VueWrapper } from '@vue/test-utils';
import DocumentationView from './DocumentationView.vue';
import { createAppI18n, setLocale } from '../i18n';
import { observerOptions } from '../components/reference/active-section';

type Report = (entries: Partial<IntersectionObserverEntry>[]) => void;

// An intersection observer the test reports to by hand.
class FakeObserver {
  static made: FakeObserver[] = [];
  observed: Element[] = [];
  disconnected = false;
  constructor(
    readonly report: Report,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.made.push(this);
  }
  observe(element: Element) {
    this.observed.push(element);
  }
  disconnect() {
    this.disconnected = true;
  }
}

function entry(wrapper: VueWrapper, id: string, top: number, isIntersecting = true): Partial<IntersectionObserverEntry> {
  const target = wrapper.get(`[data-section-id="${id}"]`).element;
  return { target, isIntersecting, boundingClientRect: { top } as DOMRectReadOnly };
}

describe('DocumentationView', () => {
  let wrapper: VueWrapper;
  let i18n: ReturnType<typeof createAppI18n>;

  beforeEach(() => {
    FakeObserver.made = [];
    vi.stubGlobal('IntersectionObserver', FakeObserver);
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => {
      callback(0);
      return 0;
    });
    vi.spyOn(window, 'scrollTo').mockImplementation(() => undefined);
    i18n = createAppI18n('en');
    wrapper = mount(DocumentationView, { attachTo: document.body, global: { plugins: [i18n] } });
  });
  afterEach(() => {
    wrapper.unmount();
    vi.unstubAllGlobals();
  });

  const active = () => wrapper.findAll('[aria-current="location"]').map((entry) => entry.attributes('data-toc-id'));
  const observer = () => FakeObserver.made.at(-1)!;

  it('lists a contents entry and a card per section, the first one active', () => {
    expect(wrapper.findAll('[data-testid="reference-section"]')).toHaveLength(17);
    expect(wrapper.findAll('[data-toc-id]')).toHaveLength(17);
    expect(active()).toEqual(['overview']);
    expect(observer().observed).toHaveLength(17);
    expect(observer().options).toEqual(observerOptions);
  });

  it('marks the topmost intersecting card and ignores reports without one', async () => {
    observer().report([entry(wrapper, 'pin', 300), entry(wrapper, 'setup', 120), entry(wrapper, 'overview', 10, false)]);
    await wrapper.vm.$nextTick();
    expect(active()).toEqual(['setup']);
    observer().report([entry(wrapper, 'pin', 300, false)]);
    await wrapper.vm.$nextTick();
    expect(active()).toEqual(['setup']);
  });

  it('marks the next card in the band when the one above it leaves, though that card was reported before', async () => {
    // A smooth scroll on a busy machine: setup and pin entered in one report, then setup left.
    observer().report([entry(wrapper, 'pin', 200), entry(wrapper, 'setup', 90)]);
    await wrapper.vm.$nextTick();
    expect(active()).toEqual(['setup']);
    observer().report([entry(wrapper, 'setup', 60, false)]);
    await wrapper.vm.$nextTick();
    expect(active()).toEqual(['pin']);
  });

  it('marks a chosen entry at once and scrolls its card below the header', async () => {
    await wrapper.get('[data-toc-id="backup"]').trigger('click');
    expect(active()).toEqual(['backup']);
    expect(window.scrollTo).toHaveBeenCalledWith(expect.objectContaining({ behavior: 'smooth' }));
  });

  it('watches the redrawn cards after a language switch and lets go when it leaves', async () => {
    const first = observer();
    setLocale('ja');
    await wrapper.vm.$nextTick();
    await wrapper.vm.$nextTick();
    expect(wrapper.get('[data-testid="reference-title"]').text()).toBe('ドキュメント');
    expect(first.disconnected).toBe(true);
    const second = observer();
    expect(second).not.toBe(first);
    second.report([entry(wrapper, 'data', 100)]);
    await wrapper.vm.$nextTick();
    expect(active()).toEqual(['data']);
    wrapper.unmount();
    expect(second.disconnected).toBe(true);
    wrapper = mount(DocumentationView, { global: { plugins: [i18n] } });
  });
});
