import { beforeEach, describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import HealthCheckResult from './HealthCheckResult.vue';
import type { HealthCheckItem, HealthCheckReport } from './health-report';

function item(id: string, level: HealthCheckItem['level'], code: string, extra: Partial<HealthCheckItem> = {}): HealthCheckItem {
  return { id, level, code, value: null, limit: null, detail: null, recordId: null, ...extra };
}

const report: HealthCheckReport = {
  overall: 'action',
  items: [
    item('pin', 'action', 'pinNotSet'),
    item('passkeySlots', 'warn', 'passkeyLow', { value: 22, limit: 3 }),
    item('ledgerStatus', 'ok', 'ledgerRegistered', { detail: '<b>Desk</b> {value}', recordId: 'rec-1' }),
  ],
  productName: '<i>Key</i>',
  aaguid: '',
  checkedAt: '2026-12-18T05:37:19+00:00',
};

function mounted() {
  const i18n = createAppI18n('en');
  return mount(HealthCheckResult, { props: { report }, global: { plugins: [i18n] } });
}

describe('health check report', () => {
  beforeEach(() => createAppI18n('en'));

  it('fills each message from its item and shows names from the key and the ledger as text', () => {
    const wrapper = mounted();
    expect(wrapper.get('[data-testid="health-check-item-passkeySlots"]').text()).toContain(
      'Only 3 more passkey(s) can be stored (22 stored).',
    );
    const ledger = wrapper.get('[data-testid="health-check-item-ledgerStatus"]');
    expect(ledger.text()).toContain('Registered in the key ledger (Nickname: <b>Desk</b> {value}).');
    expect(ledger.find('b').exists()).toBe(false);
    expect(wrapper.get('[data-testid="health-check-product"]').text()).toBe('<i>Key</i>');
    expect(wrapper.get('[data-testid="health-check-overall"]').text()).toContain('Action needed');
  });

  it('offers remedies only where the code has one, and asks the host for it', async () => {
    const wrapper = mounted();
    expect(wrapper.find('[data-testid="health-check-remedy-ledgerStatus"]').exists()).toBe(false);
    await wrapper.get('[data-testid="health-check-remedy-passkeySlots"]').trigger('click');
    await wrapper.get('[data-testid="health-check-remedy-pin"]').trigger('click');
    expect(wrapper.emitted('remedy')).toEqual([['passkey'], ['pin']]);
  });

  const skippedNote =
    'Items marked "Not checked" or "Recommended" are not included in the overall result. Enter the PIN and check again to check the "Not checked" items.';
  it.each([
    ['no skipped or recommended item', report.items, null],
    ['a skipped item', [...report.items, item('fingerprint', 'skipped', 'fingerprintNeedsPin')], skippedNote],
    ['a recommended item', [...report.items, item('pinLength', 'recommend', 'pinLengthShort', { limit: 6 })], skippedNote],
  ])('notes that recommended and unchecked items are not rated: with %s, %s', (_, items, note) => {
    const wrapper = mount(HealthCheckResult, { props: { report: { ...report, items } }, global: { plugins: [createAppI18n('en')] } });
    const shown = wrapper.find('[data-testid="health-check-skipped-note"]');
    expect(shown.exists() ? shown.text() : null).toBe(note);
  });
});
