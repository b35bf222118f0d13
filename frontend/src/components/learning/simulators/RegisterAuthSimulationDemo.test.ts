import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import RegisterAuthSimulationDemo from './RegisterAuthSimulationDemo.vue';
import { firstMessageDelayMs, messageIntervalMs } from './register-auth-runner';

const i18n = createAppI18n('en');
const text = (key: string, params: Record<string, unknown> = {}) => i18n.global.t(`learning.registerAuthDemo.${key}`, params);

function mountDemo() {
  const wrapper = mount(RegisterAuthSimulationDemo, { global: { plugins: [i18n] } });
  const find = (id: string) => wrapper.find(`[data-testid="${id}"]`);
  const demo = {
    wrapper,
    find,
    click: (id: string) => find(id).trigger('click'),
    entries: () => wrapper.findAll('[data-testid="register-auth-entry"]').map((entry) => entry.text()),
    result: () => (find('register-auth-result').exists() ? find('register-auth-result').text() : ''),
    storedOnKey: () => wrapper.findAll('[data-testid="register-auth-stored"]').map((row) => row.text()),
    async wait(ms: number) {
      await vi.advanceTimersByTimeAsync(ms);
    },
    // Runs a flow to its end, passing each verification with the fingerprint.
    async finish() {
      for (let round = 0; round < 10; round += 1) {
        await demo.wait(messageIntervalMs);
        if (find('register-auth-fingerprint').exists()) await demo.click('register-auth-fingerprint');
      }
    },
    async register(name: string) {
      await find('register-auth-register-name').setValue(name);
      await find('register-auth-register').element.closest('form')?.dispatchEvent(new Event('submit'));
      await demo.finish();
    },
    async signIn(name?: string) {
      if (name !== undefined) await find('register-auth-sign-in-name').setValue(name);
      find('register-auth-sign-in').element.closest('form')?.dispatchEvent(new Event('submit'));
      await demo.finish();
    },
  };
  return demo;
}

describe('RegisterAuthSimulationDemo', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('logs the first message after 300 ms, the next 900 ms later, and waits for verification before the key answers', async () => {
    const demo = mountDemo();
    await demo.find('register-auth-register').element.closest('form')?.dispatchEvent(new Event('submit'));
    await demo.wait(firstMessageDelayMs - 1);
    expect(demo.entries()).toHaveLength(0);
    await demo.wait(1);
    expect(demo.entries()).toHaveLength(1);
    await demo.wait(60_000);
    expect(demo.entries()).toHaveLength(1);
    expect(demo.find('register-auth-verify').exists()).toBe(true);
    await demo.find('register-auth-pin').setValue('abc');
    await demo.find('register-auth-verify').trigger('submit');
    expect(demo.find('register-auth-pin-error').text()).toBe(text('pinTooShort'));
    await demo.find('register-auth-pin').setValue('    ');
    await demo.find('register-auth-verify').trigger('submit');
    expect(demo.entries()).toHaveLength(2);
    await demo.wait(messageIntervalMs * 2);
    expect(demo.entries()).toHaveLength(4);
    await demo.wait(messageIntervalMs);
    expect(demo.result()).toBe(text('registered'));
  });

  it('keeps one passkey per user on service b, a new one moved to the end, and nothing on the key for service a', async () => {
    const demo = mountDemo();
    await demo.register('alice');
    await demo.register('alice');
    expect(demo.storedOnKey()).toEqual([]);
    expect(demo.find('register-auth-vault').text().match(/alice/g)).toHaveLength(1);
    await demo.click('register-auth-tab-b');
    await demo.register('bob');
    await demo.register('carol');
    await demo.register('bob');
    expect(demo.storedOnKey()).toEqual(['photos.emeraldpay.test / carol', 'photos.emeraldpay.test / bob']);
  });

  it('opens the account chooser after verification with two passkeys and adds the chosen sign-in below', async () => {
    const demo = mountDemo();
    await demo.click('register-auth-tab-b');
    await demo.register('bob');
    await demo.register('carol');
    await demo.signIn();
    const before = demo.entries();
    expect(before.at(-1)).toContain(text('steps.authFoundManyB', { count: 2 }));
    const choices = demo.wrapper.findAll('[data-testid="register-auth-choose"]');
    expect(choices.map((choice) => choice.text())).toEqual(['bob', 'carol']);
    await choices[1]?.trigger('click');
    await demo.finish();
    expect(demo.entries().slice(0, before.length)).toEqual(before);
    expect(demo.entries()).toHaveLength(before.length + 2);
    expect(demo.result()).toBe(text('authenticated', { user: 'carol' }));
    expect(demo.find('register-auth-tab-b').text()).not.toContain('2');
  });

  it('fails to sign in to b after its only passkey was deleted, although the vault keeps the account', async () => {
    const demo = mountDemo();
    await demo.click('register-auth-tab-b');
    await demo.register('bob');
    await demo.click('register-auth-tab-manage');
    await demo.click('register-auth-delete');
    await demo.click('register-auth-delete-yes');
    await demo.click('register-auth-try-b');
    expect(demo.find('register-auth-vault').text()).toContain('bob');
    await demo.signIn();
    expect(demo.result()).toBe(text('authFailed'));
  });

  it('answers an unknown user on service a at once, without messages', async () => {
    const demo = mountDemo();
    await demo.register('alice');
    await demo.find('register-auth-sign-in-name').setValue('mallory');
    demo.find('register-auth-sign-in').element.closest('form')?.dispatchEvent(new Event('submit'));
    await demo.wait(0);
    expect([demo.entries(), demo.result()]).toEqual([[], text('userNotFound', { user: 'mallory' })]);
  });

  it.each([
    ['changing the tab', (demo: ReturnType<typeof mountDemo>) => demo.click('register-auth-tab-b')],
    ['starting over', (demo: ReturnType<typeof mountDemo>) => demo.click('register-auth-tab-restart')],
  ])('drops the rest of a running flow on %s', async (_, act) => {
    const demo = mountDemo();
    await demo.find('register-auth-register').element.closest('form')?.dispatchEvent(new Event('submit'));
    await demo.wait(firstMessageDelayMs);
    await act(demo);
    await demo.wait(10_000);
    expect([demo.entries(), demo.result()]).toEqual([[], '']);
    expect(demo.find('register-auth-vault').text()).toContain(text('vaultEmpty'));
  });

  it('cancels its timer when it leaves', async () => {
    const demo = mountDemo();
    await demo.find('register-auth-register').element.closest('form')?.dispatchEvent(new Event('submit'));
    demo.wrapper.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('passes the link card on as open-playground', async () => {
    const demo = mountDemo();
    await demo.click('register-auth-tab-manage');
    await demo.click('register-auth-open-playground');
    expect(demo.wrapper.emitted('open-playground')).toHaveLength(1);
  });
});
