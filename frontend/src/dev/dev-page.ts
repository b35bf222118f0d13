// A dev page: the page's content over the bridge's fake back end, in the
// language its address names (?lang=en, else Japanese), with the tooltips.
import { createApp, h, type VNode } from 'vue';
import { createPinia } from 'pinia';
import '../style.css';
import { installFakeBackEnd } from '../bridge.fake';
import { createAppI18n, loadDeferredTexts, type Language } from '../i18n';
import TooltipHost from '../tooltip/TooltipHost.vue';
import { vTooltip } from '../tooltip/directive';
import { fakeControls } from './fake-controls';

export function startDevPage(content: () => VNode | VNode[]) {
  const language: Language = new URLSearchParams(location.search).get('lang') === 'en' ? 'en' : 'ja';
  document.documentElement.lang = language;
  const backEnd = installFakeBackEnd();
  const app = createApp({ render: () => [content(), h(TooltipHost)].flat() });
  app.use(createPinia());
  app.use(createAppI18n(language));
  app.directive('tooltip', vTooltip);
  void loadDeferredTexts().then(() => app.mount('#app'));
  return { backEnd, controls: fakeControls(backEnd) };
}
