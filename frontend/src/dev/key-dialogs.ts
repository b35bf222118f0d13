// The key dialogs over the bridge's fake back end, for looking at them in a
// real web view without a key. Vite's dev server serves this page (the
// program never loads it); the dialog layout test drives it, answering the
// dialogs' commands and sending their progress events through
// `window.keyDialogs`.
import { createApp, h } from 'vue';
import { createPinia } from 'pinia';
import '../style.css';
import type { DeviceInfo } from '../api/device-info';
import { installFakeBackEnd } from '../bridge.fake';
import DialogHost from '../components/dialogs/DialogHost.vue';
import { createAppI18n, type Language } from '../i18n';
import { useDeviceStore } from '../stores/device';
import { useFrameDialogsStore, type FrameDialogId } from '../stores/frameDialogs';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import TooltipHost from '../tooltip/TooltipHost.vue';
import { vTooltip } from '../tooltip/directive';

interface Held {
  resolve(value: unknown): void;
  reject(text: string): void;
}

const language: Language = new URLSearchParams(location.search).get('lang') === 'en' ? 'en' : 'ja';
document.documentElement.lang = language;
const backEnd = installFakeBackEnd();
const held = new Map<string, Held>();

const app = createApp({ render: () => [h(DialogHost, { pendingTab: null }), h(TooltipHost)] });
app.use(createPinia());
app.use(createAppI18n(language));
app.directive('tooltip', vTooltip);
app.mount('#app');

const keyDialogs = {
  // Connects `keys` keys; the selected one has this information.
  async connect(keys: number, info: Partial<DeviceInfo>): Promise<void> {
    const ids = Array.from({ length: keys }, (_, index) => `key-${index + 1}`);
    backEnd.handle('get_device_status', () => statusWith(ids)).handle('get_device_info', () => infoWith(info));
    await useDeviceStore().initListener();
  },
  open(dialog: FrameDialogId): void {
    useFrameDialogsStore().open(dialog);
  },
  answer(command: string, value: unknown): void {
    backEnd.handle(command, () => value);
  },
  refuse(command: string, text: string): void {
    backEnd.handle(command, () => Promise.reject(text));
  },
  // The command stays unanswered until settled or failed.
  hold(command: string): void {
    backEnd.handle(command, () => new Promise((resolve, reject) => held.set(command, { resolve, reject })));
  },
  settle(command: string, value: unknown): void {
    held.get(command)?.resolve(value);
  },
  fail(command: string, text: string): void {
    held.get(command)?.reject(text);
  },
  emit(event: string, payload: unknown): void {
    backEnd.emit(event, payload);
  },
};

declare global {
  interface Window {
    keyDialogs?: typeof keyDialogs;
  }
}

window.keyDialogs = keyDialogs;
