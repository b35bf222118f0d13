// Every kind of content block, drawn by ManualBlocks, for looking at the
// diagrams in a real web view at the widths a lesson gives them. Vite's dev
// server serves this page (the program never loads it); the content-block
// layout test drives it through `window.contentBlocksPage`.
import { h } from 'vue';
import ManualBlocks from '../components/learning/ManualBlocks.vue';
import { currentLanguage } from '../i18n';
import { startDevPage } from './dev-page';
import { sampleBlocks } from './content-block-samples';

// The left padding stands for the frame's sidebar, so the blocks get the width a lesson gives them.
startDevPage(() =>
  h('main', { class: 'min-h-screen bg-slate-950 py-5 pr-5 pl-61 text-slate-100' }, [
    h('div', { class: 'rounded-2xl border border-white/10 bg-white/[0.03] p-4', 'data-testid': 'content-blocks' }, [
      h(ManualBlocks, { blocks: sampleBlocks(currentLanguage()) }),
    ]),
  ]),
);

window.contentBlocksPage = {};

declare global {
  interface Window {
    contentBlocksPage?: Record<string, never>;
  }
}
