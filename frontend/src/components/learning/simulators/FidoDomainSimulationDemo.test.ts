import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import FidoDomainSimulationDemo from './FidoDomainSimulationDemo.vue';
import { restingBackgrounds } from '../../../test-support/background-classes';

function mountDemo() {
  const wrapper = mount(FidoDomainSimulationDemo, { global: { plugins: [createAppI18n('en')] } });
  const find = (id: string) => wrapper.find(`[data-testid="${id}"]`);
  const flow = () => find('fido-genuine-flow').exists() ? find('fido-genuine-flow') : find('fido-look-alike-flow');
  return {
    wrapper,
    find,
    click: (id: string) => find(id).trigger('click'),
    // The status and, once a flow runs, its step.
    seen: () => [find('fido-domain-demo').attributes('data-status'), flow().exists() ? Number(flow().attributes('data-step')) : 0],
    async wait(ms: number) {
      await vi.advanceTimersByTimeAsync(ms);
    },
  };
}

describe('FidoDomainSimulationDemo', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['fido-phase-1', 'bg-emerald-400'],
    ['fido-phase-2', 'bg-gradient-to-r'],
  ])('gives the start button of %s the one background %s', async (phase, background) => {
    const demo = mountDemo();
    await demo.click(phase);
    expect(restingBackgrounds(demo.find('fido-start').classes())).toEqual([background]);
  });

  it('gives the touch button one background', async () => {
    const demo = mountDemo();
    await demo.click('fido-start');
    await demo.wait(2000);
    expect(restingBackgrounds(demo.find('fido-touch').classes())).toEqual(['bg-amber-400']);
  });

  it('runs the genuine sign-in to the touch and on to the result with its timings', async () => {
    const demo = mountDemo();
    await demo.click('fido-start');
    const timeline: [number, unknown[]][] = [
      [0, ['inProgress', 1]],
      [999, ['inProgress', 1]],
      [1, ['inProgress', 2]],
      [1000, ['waitingTouch', 3]],
      [60_000, ['waitingTouch', 3]],
    ];
    for (const [ms, expected] of timeline) {
      await demo.wait(ms);
      expect(demo.seen()).toEqual(expected);
    }
    await demo.click('fido-touch');
    for (const [ms, expected] of [[0, ['verifying', 3]], [750, ['verifying', 4]], [1000, ['verifying', 5]], [1099, ['verifying', 5]], [1, ['result', 6]]] as const) {
      await demo.wait(ms);
      expect(demo.seen()).toEqual(expected);
    }
    expect(demo.find('fido-success').exists()).toBe(true);
  });

  it('ends the look-alike attempt in the result 3.2 seconds after the start without a touch', async () => {
    const demo = mountDemo();
    await demo.click('fido-phase-2');
    await demo.click('fido-start');
    for (const [ms, expected] of [[1000, ['inProgress', 2]], [1200, ['inProgress', 3]], [999, ['inProgress', 3]], [1, ['result', 4]]] as const) {
      await demo.wait(ms);
      expect(demo.seen()).toEqual(expected);
    }
    expect(demo.find('fido-touch').exists()).toBe(false);
    expect(demo.find('fido-blocked').exists()).toBe(true);
  });

  it.each([
    ['choosing the look-alike phase between steps', 500, 'fido-phase-2'],
    ['restarting while waiting for the touch', 2500, 'fido-restart'],
  ])('leaves no late step after %s', async (_, after, control) => {
    const demo = mountDemo();
    await demo.click('fido-start');
    await demo.wait(after);
    await demo.click(control);
    await demo.wait(10_000);
    expect(demo.seen()).toEqual(['idle', 0]);
  });

  it('leaves no late step after a restart during the verification', async () => {
    const demo = mountDemo();
    await demo.click('fido-start');
    await demo.wait(2000);
    await demo.click('fido-touch');
    await demo.wait(800);
    await demo.click('fido-restart');
    await demo.wait(10_000);
    expect(demo.seen()).toEqual(['idle', 0]);
  });

  it('cancels its timers when it leaves', async () => {
    const demo = mountDemo();
    await demo.click('fido-start');
    demo.wrapper.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
