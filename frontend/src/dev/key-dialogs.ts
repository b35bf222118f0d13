// The key dialogs over the bridge's fake back end, for looking at them in a
// real web view without a key. Vite's dev server serves this page (the
// program never loads it); the dialog layout test drives it, answering the
// dialogs' commands and sending their progress events through
// `window.keyDialogs`.
import { h } from 'vue';
import type { DeviceInfo } from '../api/device-info';
import DialogHost from '../components/dialogs/DialogHost.vue';
import { useDeviceStore } from '../stores/device';
import { useFrameDialogsStore, type FrameDialogId } from '../stores/frameDialogs';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import { startDevPage } from './dev-page';

const { backEnd, controls } = startDevPage(() => h(DialogHost, { pendingTab: null }));

const keyDialogs = {
  ...controls,
  // Connects `keys` keys; the selected one has this information.
  async connect(keys: number, info: Partial<DeviceInfo>): Promise<void> {
    const ids = Array.from({ length: keys }, (_, index) => `key-${index + 1}`);
    backEnd.handle('get_device_status', () => statusWith(ids)).handle('get_device_info', () => infoWith(info));
    await useDeviceStore().initListener();
  },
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
