import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import PhishingSimulationDemo from './PhishingSimulationDemo.vue';
import { lookAlikeDomain } from './demo-settings';

function mountDemo() {
  const wrapper = mount(PhishingSimulationDemo, { global: { plugins: [createAppI18n('en')] }, attachTo: document.body });
  const find = (id: string) => wrapper.find(`[data-testid="${id}"]`);
  return { wrapper, find, click: (id: string) => find(id).trigger('click') };
}

describe('PhishingSimulationDemo', () => {
  it('leads from the mail to the look-alike page, focused on the password', async () => {
    const demo = mountDemo();
    expect(demo.find('phishing-email').exists()).toBe(true);
    await demo.click('phishing-open-link');
    expect(demo.find('phishing-site').text()).toContain(`https://${lookAlikeDomain}/login`);
    expect(document.activeElement).toBe(demo.find('demo-password').element);
    expect(demo.find('phishing-sign-in').attributes('disabled')).toBeDefined();
    demo.wrapper.unmount();
  });

  it('shows the inserted sample as the stolen password', async () => {
    const demo = mountDemo();
    await demo.click('phishing-open-link');
    await demo.click('demo-insert-dummy');
    await demo.click('phishing-sign-in');
    expect(demo.find('phishing-console').text()).toContain('STOLEN_PASSWORD: gravel+moss#47');
    demo.wrapper.unmount();
  });

  it('sends what is typed on Enter and forgets it on trying again', async () => {
    const demo = mountDemo();
    await demo.click('phishing-open-link');
    await demo.click('phishing-hint-toggle');
    await demo.click('pin-visibility-toggle');
    await demo.find('demo-password').setValue('typed by hand');
    await demo.find('demo-password').trigger('submit');
    expect(demo.find('phishing-console').text()).toContain('STOLEN_PASSWORD: typed by hand');
    await demo.click('phishing-try-again');
    await demo.click('phishing-open-link');
    const field = demo.find('demo-password').element as HTMLInputElement;
    expect([field.value, field.type, demo.find('phishing-hint').exists()]).toEqual(['', 'password', false]);
    demo.wrapper.unmount();
  });
});
