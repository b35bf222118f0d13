// The code of the screens of the tabs other than the key's, each split off the
// page's first script. The screens table draws them through these loaders and
// the page fetches the same ones ahead of the first click once it has painted
// (startup/preload-later-chunks.ts), so there is one list to keep.
import type { Component } from 'vue';
import type { TabId } from './tabs';

export type LaterTabId = Exclude<TabId, 'settings'>;

type ScreenLoader = () => Promise<{ default: Component }>;

// Fetched in this order, the sidebar's.
export const laterScreenLoaders = {
  inventory: () => import('../../screens/KeyInventoryView.vue'),
  kitting: () => import('../../screens/KittingView.vue'),
  playground: () => import('../../screens/PlaygroundView.vue'),
  learning: () => import('../../screens/LearningView.vue'),
  docs: () => import('../../screens/DocumentationView.vue'),
  glossary: () => import('../../screens/GlossaryView.vue'),
  keyGuide: () => import('../../screens/KeyGuideView.vue'),
  'dev-console': () => import('../../screens/DevConsoleView.vue'),
} satisfies Record<LaterTabId, ScreenLoader>;
