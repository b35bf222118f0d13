import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import KeyGuideView from './KeyGuideView.vue';
import { createAppI18n } from '../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';

describe('KeyGuideView', () => {
  let backEnd: FakeBackEnd;
  beforeEach(() => {
    backEnd = installFakeBackEnd();
  });
  afterEach(() => restoreWebViewTransport());

  const draw = () => mount(KeyGuideView, { global: { plugins: [createAppI18n('en')] } });

  it('lists the nine sections and the purchase block in its contents', () => {
    const wrapper = draw();
    expect(wrapper.findAll('[data-testid="reference-section"]')).toHaveLength(9);
    expect(wrapper.findAll('[data-toc-id]').at(-1)!.attributes('data-toc-id')).toBe('shop');
    expect(wrapper.get('[data-testid="key-guide-shop"]').attributes('id')).toBe('key-guide-shop');
  });

  it('hands the purchase address to the shell', async () => {
    backEnd.handle('plugin:opener|open_url', () => null);
    const wrapper = draw();
    await wrapper.get('[data-testid="key-guide-shop-open"]').trigger('click');
    await flushPromises();
    const url = wrapper.get('[data-testid="key-guide-shop-url"]').text();
    expect(backEnd.calls).toEqual([{ cmd: 'plugin:opener|open_url', args: { url } }]);
  });

  it('only logs a failure to open the address', async () => {
    backEnd.handle('plugin:opener|open_url', () => {
      throw 'no browser';
    });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const wrapper = draw();
    await wrapper.get('[data-testid="key-guide-shop-open"]').trigger('click');
    await flushPromises();
    expect(logged).toHaveBeenCalledWith('Failed to open URL:', expect.anything());
    expect(wrapper.find('[role="alert"]').exists()).toBe(false);
  });
});
