// Which screen the main area draws for each tab, and which of the frame's
// actions that screen may ask for. The key tab's screen follows the key: its
// information loading, its dashboard, or the card shown without a key.
import { defineAsyncComponent, type Component } from 'vue';
import { withDeferredTexts } from '../../i18n';
import DeviceDashboardView from '../../screens/DeviceDashboardView.vue';
import NoDeviceCard from '../../screens/NoDeviceCard.vue';
import ScreenLoading from '../../screens/ScreenLoading.vue';
import { laterScreenLoaders, type LaterTabId } from './screen-loaders';
import type { TabId } from './tabs';

// The events a screen emits for the frame to carry out.
export type FrameAction =
  | 'open-register'
  | 'edit-key'
  | 'open-backup'
  | 'open-mds'
  | 'open-playground'
  | 'open-inventory'
  | 'open-permission-guide';

export interface FrameScreen {
  component: Component;
  // A new key makes a new screen where the screen holds state of its key.
  key: string;
  actions: readonly FrameAction[];
}

export interface KeyState {
  isLoading: boolean;
  isConnected: boolean;
  hasInfo: boolean;
  selectedDeviceId: string | null;
}

interface OtherTabScreen {
  component: Component;
  actions: readonly FrameAction[];
  perKey?: boolean;
}

// The other tabs' screens are split off the page's first script; the page
// fetches them after its first paint, and a tab chosen before that waits for
// its screen.
function later(load: () => Promise<Component>): Component {
  return defineAsyncComponent(withDeferredTexts(load));
}

const otherTabScreens: Record<LaterTabId, OtherTabScreen> = {
  inventory: {
    component: later(laterScreenLoaders.inventory),
    actions: ['open-register', 'edit-key', 'open-backup'],
  },
  kitting: { component: later(laterScreenLoaders.kitting), actions: [] },
  playground: { component: later(laterScreenLoaders.playground), actions: [], perKey: true },
  learning: { component: later(laterScreenLoaders.learning), actions: ['open-playground'] },
  docs: { component: later(laterScreenLoaders.docs), actions: [] },
  glossary: { component: later(laterScreenLoaders.glossary), actions: [] },
  keyGuide: { component: later(laterScreenLoaders.keyGuide), actions: [] },
  'dev-console': { component: later(laterScreenLoaders['dev-console']), actions: [] },
};

function keyTabScreen(key: KeyState): FrameScreen {
  if (key.isLoading && !key.hasInfo) return { component: ScreenLoading, key: 'loading', actions: [] };
  if (key.isConnected && key.hasInfo) {
    return {
      component: DeviceDashboardView,
      key: `dashboard:${key.selectedDeviceId}`,
      actions: ['open-register', 'edit-key', 'open-mds', 'open-playground'],
    };
  }
  return { component: NoDeviceCard, key: 'no-device', actions: ['open-inventory', 'open-permission-guide'] };
}

export function screenFor(tab: TabId, key: KeyState): FrameScreen {
  if (tab === 'settings') return keyTabScreen(key);
  const { component, actions, perKey } = otherTabScreens[tab];
  return { component, actions, key: perKey ? `${tab}:${key.selectedDeviceId}` : tab };
}
