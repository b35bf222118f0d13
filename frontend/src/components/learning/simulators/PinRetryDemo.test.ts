import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import PinRetryDemo, { type PinRetryTexts } from './PinRetryDemo.vue';

type Button = 'wrong' | 'correct' | 'replug' | 'reset-key' | 'set' | 'start-over';

function mountDemo() {
  const i18n = createAppI18n('en');
  const text = i18n.global.getLocaleMessage('en').learning as unknown as { pinRetryDemo: PinRetryTexts };
  const wrapper = mount(PinRetryDemo, { props: { text: text.pinRetryDemo }, global: { plugins: [i18n] } });
  const button = (name: Button) => wrapper.find(`[data-testid="pin-${name}"]`);
  return {
    async press(...names: Button[]) {
      for (const name of names) await button(name).trigger('click');
    },
    usable(name: Button): boolean {
      return button(name).exists() && button(name).attributes('disabled') === undefined;
    },
    counters: () => [wrapper.get('[data-testid="pin-attempts"]').text(), wrapper.get('[data-testid="pin-in-a-row"]').text()],
    status: () => wrapper.get('[data-testid="pin-status"]').text(),
    texts: text.pinRetryDemo,
  };
}

const threeWrong: Button[] = ['wrong', 'wrong', 'wrong'];

describe('PinRetryDemo', () => {
  it('bars entry after three wrong PINs until a replug, keeping the attempts used', async () => {
    const demo = mountDemo();
    await demo.press(...threeWrong);
    expect(demo.counters()).toEqual(['5 / 8', '3 / 3']);
    expect(demo.status()).toBe(demo.texts.status.temporaryBlock);
    expect([demo.usable('wrong'), demo.usable('correct'), demo.usable('replug')]).toEqual([false, false, true]);
    await demo.press('replug');
    expect(demo.counters()).toEqual(['5 / 8', '0 / 3']);
    await demo.press('correct');
    expect(demo.counters()).toEqual(['8 / 8', '0 / 3']);
    expect(demo.status()).toBe(demo.texts.status.correct);
  });

  it('blocks at the last attempt, even when it is the third in a row, and needs a reset and a new PIN', async () => {
    const demo = mountDemo();
    await demo.press(...threeWrong, 'replug', ...threeWrong, 'replug', 'wrong');
    expect(demo.counters()).toEqual(['1 / 8', '1 / 3']);
    await demo.press('wrong');
    expect(demo.counters()).toEqual(['0 / 8', '2 / 3']);
    await demo.press('replug', ...threeWrong, 'correct');
    expect(demo.status()).toBe(demo.texts.status.blocked);
    expect((['wrong', 'correct', 'replug', 'reset-key', 'set', 'start-over'] as Button[]).filter(demo.usable)).toEqual(['reset-key', 'start-over']);
    await demo.press('reset-key');
    expect(demo.status()).toBe(demo.texts.status.keyReset);
    expect((['wrong', 'correct', 'replug', 'reset-key', 'set'] as Button[]).filter(demo.usable)).toEqual(['set']);
    await demo.press('set');
    expect(demo.status()).toBe(demo.texts.status.pinSet);
    expect([demo.usable('wrong'), demo.usable('set')]).toEqual([true, false]);
  });

  it('shows blocked rather than the temporary block when the third wrong PIN in a row is the last attempt', async () => {
    const demo = mountDemo();
    await demo.press('wrong', 'wrong', 'replug', ...threeWrong, 'replug', ...threeWrong);
    expect(demo.counters()).toEqual(['0 / 8', '3 / 3']);
    expect(demo.status()).toBe(demo.texts.status.blocked);
  });

  it('starts over from any state', async () => {
    const demo = mountDemo();
    await demo.press(...threeWrong, 'replug', ...threeWrong, 'replug', 'wrong', 'wrong', 'reset-key', 'start-over');
    expect(demo.counters()).toEqual(['8 / 8', '0 / 3']);
    expect(demo.status()).toBe(demo.texts.status.normal);
    expect(demo.usable('set')).toBe(false);
  });
});
