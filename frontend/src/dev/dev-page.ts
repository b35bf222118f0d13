// A dev page over the bridge's fake back end, for looking at screens and
// dialogs in a real web view without a key: Vite's dev server serves it (the
// program never loads it), in the language its address names (?lang=en;
// Japanese otherwise), and its layout test drives it through the controls.
import { createApp, type VNodeChild } from 'vue';
import { createPinia } from 'pinia';
import '../style.css';
import type { DeviceInfo } from '../api/device-info';
import { installFakeBackEnd } from '../bridge.fake';
import { createAppI18n, type AppI18n, type Language } from '../i18n';
import { useDeviceStore } from '../stores/device';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import { vTooltip } from '../tooltip/directive';

interface Held {
  resolve(value: unknown): void;
  reject(text: string): void;
}

export function startDevPage(render: () => VNodeChild): { controls: ReturnType<typeof controlsOf>; i18n: AppI18n } {
  const language: Language = new URLSearchParams(location.search).get('lang') === 'en' ? 'en' : 'ja';
  document.documentElement.lang = language;
  const backEnd = installFakeBackEnd();
  const i18n = createAppI18n(language);
  const app = createApp({ render });
  app.use(createPinia());
  app.use(i18n);
  app.directive('tooltip', vTooltip);
  app.mount('#app');
  return { controls: controlsOf(backEnd), i18n };
}

function controlsOf(backEnd: ReturnType<typeof installFakeBackEnd>) {
  const held = new Map<string, Held>();

  return {
    // Connects `keys` keys; the selected one has this information.
    async connect(keys: number, info: Partial<DeviceInfo>): Promise<void> {
      const ids = Array.from({ length: keys }, (_, index) => `key-${index + 1}`);
      backEnd.handle('get_device_status', () => statusWith(ids)).handle('get_device_info', () => infoWith(info));
      await useDeviceStore().initListener();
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
}
