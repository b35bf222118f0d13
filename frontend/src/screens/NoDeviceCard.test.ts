import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia, type Pinia } from 'pinia';
import NoDeviceCard from './NoDeviceCard.vue';
import { createAppI18n } from '../i18n';
import { useKeyStore } from '../stores/keyStore';
import { recordWith } from '../test-support/ledger-fixtures';

describe('no-key card', () => {
  let pinia: Pinia;
  beforeEach(() => {
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => setActivePinia(undefined));

  const mountCard = () => mount(NoDeviceCard, { global: { plugins: [pinia, createAppI18n('en')] } });

  it('opens the ledger, counting its records when there are any', async () => {
    const card = mountCard();
    expect(card.find('[data-testid="no-device-ledger-count"]').exists()).toBe(false);
    useKeyStore().registeredKeys = [recordWith({ id: 'a' }), recordWith({ id: 'b' })];
    await card.vm.$nextTick();
    expect(card.get('[data-testid="no-device-ledger-count"]').text()).toBe('2 keys');
    await card.get('[data-testid="no-device-open-inventory"]').trigger('click');
    expect(card.emitted('open-inventory')).toHaveLength(1);
  });

  it('folds out help for Linux, with no administrator line, and the way to the permission guide', async () => {
    const card = mountCard();
    const toggle = card.get('[data-testid="no-device-troubleshooting-toggle"]');
    expect(toggle.attributes('aria-expanded')).toBe('false');
    expect(card.find('[data-testid="no-device-troubleshooting"]').exists()).toBe(false);
    await toggle.trigger('click');
    const help = card.get('[data-testid="no-device-troubleshooting"]').text();
    expect(help).toContain('Linux:Zevrin Ostrel never needs administrator rights.');
    expect(help).not.toContain('Windows');
    expect(toggle.attributes('aria-expanded')).toBe('true');
    await card.get('[data-testid="no-device-open-guide"]').trigger('click');
    expect(card.emitted('open-permission-guide')).toHaveLength(1);
  });

  it('moves only a few times: no animation of the card runs without end', () => {
    const card = mountCard();
    const animated = card.findAll('[class*="animate-"]').map((element) => element.classes().find((name) => name.startsWith('animate-')));
    expect(animated.length).toBeGreaterThan(0);
    expect(animated.filter((name) => !/_3\]$/.test(name ?? ''))).toEqual([]);
  });
});
