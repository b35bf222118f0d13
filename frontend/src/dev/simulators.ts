// The training simulators one at a time, for looking at them in a real web
// view before and beside the lessons that hold them. Vite's dev server serves
// this page (the program never loads it); the simulator layout test drives it
// through `window.simulatorsPage`. The page leaves the room of the frame's
// expanded sidebar free, so a simulator gets the width a lesson gives it.
import { h, shallowRef, type Component } from 'vue';
import FidoDomainSimulationDemo from '../components/learning/simulators/FidoDomainSimulationDemo.vue';
import PhishingSimulationDemo from '../components/learning/simulators/PhishingSimulationDemo.vue';
import PinRetryDemo, { type PinRetryTexts } from '../components/learning/simulators/PinRetryDemo.vue';
import RegisterAuthSimulationDemo from '../components/learning/simulators/RegisterAuthSimulationDemo.vue';
import TotpSimulationDemo from '../components/learning/simulators/TotpSimulationDemo.vue';
import { appI18n, currentLanguage } from '../i18n';
import { startDevPage } from './dev-page';

const simulators = {
  pinRetry: PinRetryDemo,
  phishing: PhishingSimulationDemo,
  totp: TotpSimulationDemo,
  fidoDomain: FidoDomainSimulationDemo,
  registerAuth: RegisterAuthSimulationDemo,
} satisfies Record<string, Component>;
type SimulatorName = keyof typeof simulators;

const shown = shallowRef<SimulatorName>('pinRetry');
const showing = shallowRef(0);

function pinRetryTexts(): PinRetryTexts {
  const learning = appI18n().global.getLocaleMessage(currentLanguage()).learning as unknown as { pinRetryDemo: PinRetryTexts };
  return learning.pinRetryDemo;
}

startDevPage(() =>
  h('div', { class: 'flex min-h-screen bg-slate-950 text-slate-100' }, [
    h('aside', { class: 'w-56 shrink-0 border-r border-white/10 bg-slate-900/80', 'aria-hidden': 'true' }),
    h('main', { class: 'min-w-0 flex-1' }, [
      h('div', { class: 'mx-auto max-w-4xl p-6', 'data-testid': 'simulator-stage' }, [
        h(simulators[shown.value], {
          key: `${shown.value}-${showing.value}`,
          ...(shown.value === 'pinRetry' ? { text: pinRetryTexts() } : {}),
        }),
      ]),
    ]),
  ]),
);

const simulatorsPage = {
  // Shows the simulator afresh, as a lesson does each time it is opened.
  show(name: SimulatorName): void {
    shown.value = name;
    showing.value += 1;
  },
};

declare global {
  interface Window {
    simulatorsPage?: typeof simulatorsPage;
  }
}

window.simulatorsPage = simulatorsPage;
