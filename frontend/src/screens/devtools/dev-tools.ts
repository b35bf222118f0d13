// The tools of the developer tools page, in the order of its cards; the page
// itself is loaded when its tab is first chosen.
import type { Component } from 'vue';
import { defineAsyncComponent } from 'vue';
import { Binary, FileKey, ScanSearch, Terminal } from 'lucide-vue-next';
import DevCtapConsole from './DevCtapConsole.vue';

export interface DevTool {
  id: string;
  icon: Component;
  titleKey: string;
  descriptionKey: string;
  component: Component;
}

// The tool the page opens with.
export const consoleTool: DevTool = {
  id: 'console',
  icon: Terminal,
  titleKey: 'devTools.tabConsole',
  descriptionKey: 'devTools.tabConsoleDesc',
  component: DevCtapConsole,
};

export const devTools: readonly DevTool[] = [
  consoleTool,
  {
    id: 'jwt',
    icon: FileKey,
    titleKey: 'devTools.tabJwt',
    descriptionKey: 'devTools.tabJwtDesc',
    component: defineAsyncComponent(() => import('./DevJwtDecoder.vue')),
  },
  {
    id: 'converter',
    icon: Binary,
    titleKey: 'devTools.tabConverter',
    descriptionKey: 'devTools.tabConverterDesc',
    component: defineAsyncComponent(() => import('./DevDataConverter.vue')),
  },
  {
    id: 'aaguid',
    icon: ScanSearch,
    titleKey: 'devTools.tabAaguid',
    descriptionKey: 'devTools.tabAaguidDesc',
    component: defineAsyncComponent(() => import('./DevAaguidLookup.vue')),
  },
];
