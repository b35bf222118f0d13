// The key dialogs over the bridge's fake back end (see dev-page.ts); the
// dialog layout test answers their commands and sends their progress events
// through `window.keyDialogs`.
import { h } from 'vue';
import DialogHost from '../components/dialogs/DialogHost.vue';
import { useFrameDialogsStore, type FrameDialogId } from '../stores/frameDialogs';
import TooltipHost from '../tooltip/TooltipHost.vue';
import { startDevPage } from './dev-page';

const { controls } = startDevPage(() => [h(DialogHost, { pendingTab: null }), h(TooltipHost)]);

const keyDialogs = {
  ...controls,
  open(dialog: FrameDialogId): void {
    useFrameDialogsStore().open(dialog);
  },
};

declare global {
  interface Window {
    keyDialogs?: typeof keyDialogs;
  }
}

window.keyDialogs = keyDialogs;
