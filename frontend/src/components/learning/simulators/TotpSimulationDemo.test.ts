import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import { vTooltip } from '../../../tooltip/directive';
import TotpSimulationDemo from './TotpSimulationDemo.vue';
import { judgeCode } from './one-time-codes';
import { restingBackgrounds } from '../../../test-support/background-classes';

const texts = createAppI18n('en').global;

function mountDemo() {
  const wrapper = mount(TotpSimulationDemo, { global: { plugins: [createAppI18n('en')], directives: { tooltip: vTooltip } } });
  const find = (id: string) => wrapper.find(`[data-testid="${id}"]`);
  const currentCode = () => find('totp-current-code').text().replace(' ', '');
  return {
    wrapper,
    find,
    currentCode,
    click: (id: string) => find(id).trigger('click'),
    async toCodeStep() {
      await find('demo-insert-dummy').trigger('click');
      // happy-dom submits a form on a button's click from a timer, which the fake timers hold.
      await find('totp-step-password').trigger('submit');
    },
    async verify(code: string) {
      await find('totp-code').setValue(code);
      await find('totp-step-code').trigger('submit');
    },
    error: () => (find('totp-code-error').exists() ? find('totp-code-error').text() : ''),
  };
}

// Each tick of 30 seconds draws a new code; this lets a test hold the codes it saw.
async function nextCode(): Promise<void> {
  await vi.advanceTimersByTimeAsync(30_000);
}

describe('judgeCode', () => {
  it.each([
    ['123456', 'match'],
    ['123 456', 'match'],
    ['654321', 'expired'],
    ['111111', 'invalid'],
    ['', 'invalid'],
  ])('judges %j', (entered, verdict) => {
    expect(judgeCode(entered, '123456', ['999999', '654321'])).toBe(verdict);
  });
});

describe('TotpSimulationDemo', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['totp-phase-1', 'bg-sky-400'],
    ['totp-phase-2', 'bg-amber-400'],
  ])('colours the verify button of %s with %s alone', async (phase, background) => {
    const demo = mountDemo();
    await demo.click(phase);
    await demo.toCodeStep();
    expect(restingBackgrounds(demo.find('totp-verify').classes())).toEqual([background]);
  });

  it('counts down each second and draws a six-digit code every 30 seconds', async () => {
    const demo = mountDemo();
    const first = demo.currentCode();
    expect(first).toMatch(/^[1-9]\d{5}$/);
    await vi.advanceTimersByTimeAsync(29_000);
    expect(demo.find('totp-app').text()).toContain('残り 1 秒で自動更新');
    expect(demo.currentCode()).toBe(first);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(demo.find('totp-app').text()).toContain('残り 30 秒で自動更新');
    demo.wrapper.unmount();
  });

  it('stops its timer when it leaves', async () => {
    const demo = mountDemo();
    demo.wrapper.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('signs in on the genuine site and is intercepted on the look-alike one with the same code', async () => {
    const demo = mountDemo();
    await demo.toCodeStep();
    await demo.click('totp-copy');
    await demo.find('totp-step-code').trigger('submit');
    expect(demo.find('totp-success').exists()).toBe(true);
    const code = demo.currentCode();
    await demo.click('totp-to-phishing');
    expect(demo.currentCode()).toBe(code);
    await demo.toCodeStep();
    await demo.click('totp-copy');
    await demo.find('totp-step-code').trigger('submit');
    expect(demo.find('totp-attacker-log').text()).toContain(`STOLEN_PASSWORD: tulip+gear#86`);
    expect(demo.find('totp-attacker-log').text()).toContain(`STOLEN_OTP_CODE: ${code}`);
    demo.wrapper.unmount();
  });

  it('tells a code from the last ten changes from one that never was or went out of use earlier', async () => {
    const demo = mountDemo();
    await demo.toCodeStep();
    const seen = [demo.currentCode()];
    for (let change = 0; change < 11; change += 1) {
      await nextCode();
      seen.push(demo.currentCode());
    }
    const current = seen.pop() as string;
    const [tooOld = '', ...recent] = seen;
    const expired = texts.t('learning.totpDemo.otpExpiredError');
    const invalid = texts.t('learning.totpDemo.otpInvalidError');
    for (const code of recent.filter((code) => code !== current)) {
      await demo.verify(code);
      expect(demo.error()).toBe(expired);
    }
    if (!recent.includes(tooOld) && tooOld !== current) {
      await demo.verify(tooOld);
      expect(demo.error()).toBe(invalid);
    }
    await demo.verify(`${current.slice(0, 3)} ${current.slice(3, 5)}`);
    expect(demo.error()).toBe(invalid);
    await demo.find('totp-code').setValue('1');
    expect(demo.error()).toBe('');
    demo.wrapper.unmount();
  });

  it('hides an earlier result when a later verification fails', async () => {
    const demo = mountDemo();
    await demo.toCodeStep();
    await demo.click('totp-copy');
    await demo.find('totp-step-code').trigger('submit');
    await demo.verify('000000');
    expect([demo.find('totp-success').exists(), demo.error() !== '']).toEqual([false, true]);
    await demo.click('totp-back');
    expect((demo.find('demo-password').element as HTMLInputElement).value).toBe('tulip+gear#86');
    demo.wrapper.unmount();
  });
});
