// The tools of the developer tools page, in the order of its cards; the page
// itself is loaded when its tab is first chosen.
import type { Component } from 'vue';
import { Terminal } from 'lucide-vue-next';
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

export const devTools: readonly DevTool[] = [consoleTool];
