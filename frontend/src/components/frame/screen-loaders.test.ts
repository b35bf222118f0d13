import { describe, expect, it, vi } from 'vitest';
import { defineComponent, h } from 'vue';
import { flushPromises, mount } from '@vue/test-utils';
import { laterScreenLoaders, type LaterTabId } from './screen-loaders';
import { screenFor, type KeyState } from './screens';
import { frameTabs } from './tabs';

// Each loader of the shared list answers a screen naming its tab, so a screen
// that the table fetched some other way shows up as the wrong one or none.
vi.mock('./screen-loaders', async (importOriginal) => {
  const { laterScreenLoaders: loaders } = await importOriginal<typeof import('./screen-loaders')>();
  const standIn = (tab: string) =>
    vi.fn(async () => ({ __esModule: true, default: defineComponent({ render: () => h('p', { 'data-tab': tab }) }) }));
  return { laterScreenLoaders: Object.fromEntries(Object.keys(loaders).map((tab) => [tab, standIn(tab)])) };
});

const shown: KeyState = { isLoading: false, isConnected: true, hasInfo: true, selectedDeviceId: 'k1' };

describe("the later tabs' screens", () => {
  const laterTabs = frameTabs.map((tab) => tab.id).filter((id): id is LaterTabId => id !== 'settings');

  it('are the ones the page preloads: every later tab draws its screen through its loader of the shared list', async () => {
    expect(new Set(Object.keys(laterScreenLoaders))).toEqual(new Set(laterTabs));
    for (const tab of laterTabs) {
      const { component } = screenFor(tab, shown);
      const wrapper = mount({ render: () => h(component) });
      await flushPromises();
      expect(wrapper.find('p').attributes('data-tab')).toBe(tab);
      wrapper.unmount();
    }
    for (const load of Object.values(laterScreenLoaders)) expect(load).toHaveBeenCalledTimes(1);
  });
});
