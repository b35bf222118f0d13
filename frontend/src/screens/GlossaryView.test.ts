import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import GlossaryView from './GlossaryView.vue';
import { createAppI18n } from '../i18n';

describe('GlossaryView', () => {
  let wrapper: VueWrapper;
  let scrolledTo: number[];

  beforeEach(() => {
    scrolledTo = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => {
      callback(0);
      return 0;
    });
    vi.spyOn(window, 'scrollTo').mockImplementation(((options: ScrollToOptions) => scrolledTo.push(options.top ?? -1)) as typeof window.scrollTo);
  });
  afterEach(() => wrapper.unmount());

  function draw(language: 'ja' | 'en' = 'en') {
    wrapper = mount(GlossaryView, { attachTo: document.body, global: { plugins: [createAppI18n(language)] } });
    return wrapper;
  }

  const termIds = () => wrapper.findAll('[data-testid="glossary-term"]').map((article) => article.attributes('data-term-id'));
  const search = (text: string) => wrapper.get('[data-testid="glossary-search"]').setValue(text);
  const chip = (termId: string, relatedId: string) => wrapper.get(`[data-term-id="${termId}"] [data-related-id="${relatedId}"]`);

  it('opens with the primer and all 41 terms, and hides the primer while a query is active', async () => {
    draw();
    expect(wrapper.find('#glossary-primer').exists()).toBe(true);
    expect(wrapper.find('[data-toc-id="primer"]').exists()).toBe(true);
    expect(termIds()).toHaveLength(41);
    await search('attestation');
    expect(wrapper.find('#glossary-primer').exists()).toBe(false);
    expect(wrapper.find('[data-toc-id="primer"]').exists()).toBe(false);
    expect(termIds()).toContain('attestation');
    expect(wrapper.find('[data-testid="glossary-search-clear"]').exists()).toBe(true);
  });

  it('shows the no-results card when nothing matches, and everything again once cleared', async () => {
    draw();
    await search('no such word anywhere');
    expect(termIds()).toEqual([]);
    expect(wrapper.get('[data-testid="glossary-no-results"]').text()).toBe('No matching terms were found.');
    await wrapper.get('[data-testid="glossary-search-clear"]').trigger('click');
    expect(termIds()).toHaveLength(41);
  });

  it('labels related chips with the headings of their terms in the current language', () => {
    draw('ja');
    expect(chip('passkey', 'security-key').text()).toBe('セキュリティキー');
  });

  it('clears the query when a related term is filtered out, then scrolls to it', async () => {
    draw();
    await search('Zero slot usage');
    expect(termIds()).toEqual(['zero-slot']);
    await chip('zero-slot', 'non-discoverable').trigger('click');
    await flushPromises();
    expect((wrapper.get('[data-testid="glossary-search"]').element as HTMLInputElement).value).toBe('');
    expect(termIds()).toHaveLength(41);
    expect(scrolledTo).toHaveLength(1);
  });

  it('keeps the query when the related term is among the results', async () => {
    draw();
    await search('PIN');
    expect(termIds()).toEqual(expect.arrayContaining(['uv', 'pin']));
    await chip('uv', 'pin').trigger('click');
    await flushPromises();
    expect((wrapper.get('[data-testid="glossary-search"]').element as HTMLInputElement).value).toBe('PIN');
    expect(scrolledTo).toHaveLength(1);
  });
});
