import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia, type Pinia } from 'pinia';
import KittingPendingCard from './KittingPendingCard.vue';
import { appI18n, createAppI18n } from '../../i18n';
import { useKeyStore } from '../../stores/keyStore';
import { useKittingStore } from '../../stores/kitting';
import { assetTemplate } from '../../test-support/ledger-fixtures';

describe('bulk setup card for the waiting key', () => {
  let pinia: Pinia;
  beforeEach(() => {
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => setActivePinia(undefined));

  function mountCard(nickname: string) {
    useKeyStore().ledgerTemplate = assetTemplate;
    const kitting = useKittingStore();
    kitting.pendingInput = { deviceId: '/dev/hidraw3', deviceName: 'Key', nickname, customValues: { asset: 'A-1', count: 'many', spare: true } };
    const card = mount(KittingPendingCard, { props: { pending: kitting.pendingInput }, global: { plugins: [pinia, createAppI18n('en')] } });
    return { card, kitting };
  }
  const shownMessage = (card: ReturnType<typeof mountCard>['card']) => card.find('[data-testid="kitting-pending-message"]');
  const countProblem = 'Enter a number for "Count".';

  it.each([
    ['a plain nickname', 'K-001'],
    ['blanks around the nickname', '  K-001  '],
  ])('keeps the field problem after submitting %s', async (_name, nickname) => {
    const { card, kitting } = mountCard(nickname);
    await card.get('[data-testid="kitting-submit-key"]').trigger('click');
    await card.vm.$nextTick();
    expect(kitting.pendingInput?.nickname).toBe('K-001');
    expect(shownMessage(card).text()).toBe(countProblem);
  });

  it('says a field problem in the language switched to', async () => {
    const { card } = mountCard('K-001');
    await card.get('[data-testid="kitting-submit-key"]').trigger('click');
    appI18n().global.locale.value = 'ja';
    await card.vm.$nextTick();
    expect(shownMessage(card).text()).toBe('「Count」には数値を入力してください。');
  });

  it.each([
    ['the nickname', '[data-testid="kitting-pending-nickname"]', 'K-002'],
    ['a custom field', '[data-field-id="count"] input', '3'],
  ])('drops the message once the user edits %s', async (_name, selector, value) => {
    const { card, kitting } = mountCard('K-001');
    await card.get('[data-testid="kitting-submit-key"]').trigger('click');
    expect(shownMessage(card).text()).toContain(countProblem);
    await card.get(selector).setValue(value);
    expect(shownMessage(card).exists() && shownMessage(card).text().includes(countProblem)).toBe(false);
    expect([kitting.pendingInput?.nickname, kitting.pendingInput?.customValues.count]).toContain(value);
  });
});
