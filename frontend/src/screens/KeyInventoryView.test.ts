import { afterEach, describe, expect, it } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import type { DeviceInfo } from '../api/device-info';
import type { RegisteredKeyRecord } from '../api/ledger-types';
import { ledgerHarness, type LedgerHarness } from '../test-support/ledger-dialog-harness';
import { assetTemplate, recordWith } from '../test-support/ledger-fixtures';
import { focusableElements } from '../components/dialogs/focus-trap';
import KeyInventoryView from './KeyInventoryView.vue';

const desk = recordWith({
  id: 'desk',
  nickname: 'Desk',
  colorTag: '#3B82F6',
  memo: 'Cabinet 3\nsecond shelf',
  tags: ['office', 'spare'],
  productName: 'YubiKey 5 NFC',
  lastConnectedAt: '2026-03-02T00:00:00+00:00',
  customFields: { asset: 'A-42', spare: true, old: 'kept' },
});
const travel = recordWith({ id: 'travel', nickname: 'Travel', colorTag: '#F59E0B', tags: ['travel'], lastConnectedAt: '2026-03-05T00:00:00+00:00' });
const token = recordWith({ id: 'token', nickname: 'Token', colorTag: 'red', protocol: 'u2f', aaguid: '', lastConnectedAt: '', registeredAt: '2026-03-04T00:00:00+00:00' });
const ledger = [desk, travel, token];

let harness: LedgerHarness;
let wrapper: VueWrapper;
afterEach(() => harness.end());

async function show(records: RegisteredKeyRecord[] = ledger, info: Partial<DeviceInfo> | null = {}, current: RegisteredKeyRecord | null = null) {
  harness = await ledgerHarness(info, { records, template: assetTemplate });
  harness.keyStore.currentKeyRecord = current;
  wrapper = harness.mount(KeyInventoryView, {});
  await flushPromises();
}

const byTestId = (testId: string) => wrapper.find(`[data-testid="${testId}"]`);
const has = (testId: string) => byTestId(testId).exists();
const texts = (testId: string) => wrapper.findAll(`[data-testid="${testId}"]`).map((element) => element.text());
const shownIds = () => wrapper.findAll('[data-testid="record-card"]').map((card) => card.attributes('data-record-id'));
const card = (id: string) => wrapper.find(`[data-record-id="${id}"]`);
const inCard = (id: string, testId: string) => card(id).find(`[data-testid="${testId}"]`);
const click = async (testId: string) => {
  await byTestId(testId).trigger('click');
  await flushPromises();
};

describe('key inventory', () => {
  it('lists the records by last activity, newest first, and counts them', async () => {
    await show();
    expect(shownIds()).toEqual(['travel', 'token', 'desk']);
    expect([byTestId('inventory-count').text(), byTestId('record-list-count').text()]).toEqual(['3 registered', '(3)']);
    expect((byTestId('inventory-csv').element as HTMLButtonElement).disabled).toBe(false);
  });

  it('shows an empty ledger without filters, list buttons or CSV export', async () => {
    await show([]);
    expect([has('inventory-empty'), has('inventory-filters'), has('records-expand-all'), has('inventory-identify')]).toEqual([true, false, false, false]);
    expect((byTestId('inventory-csv').element as HTMLButtonElement).disabled).toBe(true);
  });

  it('offers the colours and tags in use', async () => {
    await show();
    expect(wrapper.findAll('[data-testid="inventory-color"]').map((button) => button.attributes('data-color'))).toEqual(['#3B82F6', '#F59E0B', 'red']);
    expect(texts('inventory-tag')).toEqual(['#office', '#spare', '#travel']);
    expect(card('token').find('[data-testid="record-bar"]').attributes('style')).toBeUndefined();
  });

  it.each<[string, (w: VueWrapper) => Promise<unknown>, string[], string]>([
    ['a colour', (w) => w.find('[data-color="#F59E0B"]').trigger('click'), ['travel'], '(1 / 3)'],
    ['a tag', (w) => w.findAll('[data-testid="inventory-tag"]')[1]!.trigger('click'), ['desk'], '(1 / 3)'],
    ['a search in memos', (w) => w.find('[data-testid="inventory-search"]').setValue(' SHELF '), ['desk'], '(1 / 3)'],
    ['a record dot', (w) => w.find('[data-record-id="token"] [data-testid="record-dot"]').trigger('click'), ['token'], '(1 / 3)'],
    ['nothing found', (w) => w.find('[data-testid="inventory-search"]').setValue('A-42'), [], '(0 / 3)'],
  ])('filters by %s', async (_, choose, ids, count) => {
    await show();
    await choose(wrapper);
    expect([shownIds(), byTestId('record-list-count').text(), has('inventory-filter-clear')]).toEqual([ids, count, true]);
    expect(has('inventory-no-match')).toBe(ids.length === 0);
  });

  it('lifts a filter by choosing it again, and all of them with the clear buttons', async () => {
    await show();
    const travelColour = () => wrapper.find('[data-color="#F59E0B"]');
    await travelColour().trigger('click');
    expect(travelColour().attributes('aria-pressed')).toBe('true');
    await travelColour().trigger('click');
    expect(shownIds()).toHaveLength(3);
    await byTestId('inventory-search').setValue('zzz');
    await click('inventory-no-match-clear');
    await byTestId('inventory-search').setValue('desk');
    await click('inventory-search-clear');
    expect([shownIds().length, has('inventory-filter-clear')]).toEqual([3, false]);
  });

  it('shows a closed card with badges and the memo on one line, and an open one with its details', async () => {
    await show(ledger, {}, desk);
    expect(texts('record-u2f-badge')).toEqual(['U2F only']);
    expect([inCard('desk', 'record-active-badge').exists(), card('desk').attributes('data-expanded')]).toEqual([true, 'true']);
    await card('travel').find('[data-testid="record-title"]').trigger('click');
    expect(texts('record-memo-line')).toEqual([]);
    await inCard('desk', 'record-toggle').trigger('click');
    expect(inCard('desk', 'record-memo-line').text()).toBe('— Cabinet 3\nsecond shelf');
    await inCard('token', 'record-toggle').trigger('click');
    expect(inCard('token', 'record-protocol').text()).toBe('Protocol: U2F (CTAP1)');
    expect(inCard('token', 'record-memo').text()).toBe('No memo');
    expect(inCard('travel', 'record-aaguid').text()).toBe('AAGUID: cb69481e-8ff7-4039-93ec-0a2729a154a8');
  });

  it.each([
    ['a memo that starts with a line break', '\nsecond shelf'],
    ['a memo longer than the card', 'Cabinet 3 '.repeat(40)],
  ])('shows %s whole after the nickname of a closed card, cut by the card', async (_, memo) => {
    await show([recordWith({ id: 'one', memo })]);
    const memoLine = inCard('one', 'record-memo-line');
    expect([memoLine.element.textContent, memoLine.classes('truncate')]).toEqual([`— ${memo}`, true]);
  });

  it('lists the active custom fields with "-" for a missing value, and the times', async () => {
    await show(ledger, {}, desk);
    expect(card('desk').findAll('[data-testid="record-custom-value"]').map((value) => value.text())).toEqual(['A-42', '-', expect.any(String)]);
    expect(card('desk').find('[data-testid="record-custom-fields"]').text()).not.toContain('kept');
    expect(inCard('desk', 'record-last-connected').text()).toMatch(/^03\/0[12]\/2026, \d\d:\d\d [AP]M$/);
  });

  it('opens and closes every shown card', async () => {
    await show();
    await click('records-expand-all');
    expect(wrapper.findAll('[data-testid="record-details"]')).toHaveLength(3);
    await click('records-collapse-all');
    expect(wrapper.findAll('[data-testid="record-details"]')).toHaveLength(0);
  });

  it('opens the card of a record that becomes the current one', async () => {
    await show();
    harness.keyStore.currentKeyRecord = token;
    await flushPromises();
    expect(card('token').attributes('data-expanded')).toBe('true');
    expect(byTestId('connected-key-nickname').text()).toBe('Token');
  });

  it.each<[string, Partial<DeviceInfo> | null, RegisteredKeyRecord | null, boolean]>([
    ['a connected key not yet identified', {}, null, true],
    ['an identified key', {}, desk, false],
    ['no key', null, null, false],
  ])('offers re-registration for %s: %s', async (_, info, current, offered) => {
    await show(ledger, info, current);
    expect(wrapper.findAll('[data-testid="record-reregister"]')).toHaveLength(offered ? 3 : 0);
    expect(has('no-connected-key')).toBe(info === null);
  });

  it('opens the re-register dialog for the chosen record', async () => {
    await show();
    await inCard('travel', 'record-reregister').trigger('click');
    await flushPromises();
    expect(byTestId('reregister-target').text()).toContain('Travel');
  });

  it.each<[string, RegisteredKeyRecord | null, string, string]>([
    ['a record', travel, 'success', "Identified as 'Travel'"],
    ['none', null, 'error', 'No matching record was found in the ledger'],
  ])('identifies the key and tells when it finds %s', async (_, answer, kind, message) => {
    await show();
    let settle: (value: unknown) => void = () => {};
    harness.backEnd.handle('identify_connected_key', () => new Promise((resolve) => (settle = resolve)));
    await byTestId('inventory-identify').trigger('click');
    expect([has('inventory-identifying'), (byTestId('inventory-identify').element as HTMLButtonElement).disabled]).toEqual([true, true]);
    settle(answer);
    await flushPromises();
    expect(harness.backEnd.calls.find((call) => call.cmd === 'identify_connected_key')?.args).toEqual({ pin: null });
    expect([byTestId('inventory-alert').text(), has('inventory-identifying')]).toEqual([message, false]);
    expect(wrapper.find('[data-testid="inventory-alert"] [data-alert-type]').attributes('data-alert-type')).toBe(kind);
  });

  it('deletes a record after asking, and forgets its open card', async () => {
    await show(ledger, {}, desk);
    harness.backEnd.handle('delete_registered_key', () => {
      harness.keyStore.registeredKeys = [travel, token];
      return true;
    });
    await inCard('desk', 'record-delete').trigger('click');
    expect(byTestId('record-delete-confirm').text()).toContain("Delete 'Desk' from the ledger? The data on the security key itself is not erased.");
    expect(document.activeElement).toBe(byTestId('record-delete-cancel').element);
    await click('record-delete-confirm-button');
    expect(harness.backEnd.calls.filter((call) => call.cmd === 'delete_registered_key').map((call) => call.args)).toEqual([{ id: 'desk' }]);
    expect([shownIds(), has('record-delete-confirm'), has('connected-key-unidentified')]).toEqual([['travel', 'token'], false, true]);
    expect(wrapper.findAll('[data-testid="record-reregister"]')).toHaveLength(2);
  });

  it('keeps the confirmation open, without a message, when the deletion fails; Escape and Cancel close it', async () => {
    await show();
    harness.backEnd.handle('delete_registered_key', () => {
      throw 'keys.json の書き込みに失敗しました: disk full';
    });
    await inCard('token', 'record-delete').trigger('click');
    await click('record-delete-confirm-button');
    expect([has('record-delete-confirm'), byTestId('inventory-alert').text()]).toEqual([true, '']);
    expect(harness.consoleError).toHaveBeenCalledWith('[KeyStore] Failed to delete key:', 'keys.json の書き込みに失敗しました: disk full');
    await byTestId('record-delete-confirm').trigger('keydown', { key: 'Escape' });
    expect(has('record-delete-confirm')).toBe(false);
    await inCard('token', 'record-delete').trigger('click');
    await click('record-delete-cancel');
    expect(has('record-delete-confirm')).toBe(false);
  });

  it('hands registration, editing and the backup to the frame', async () => {
    await show();
    await click('inventory-register');
    await inCard('travel', 'record-edit').trigger('click');
    await click('inventory-backup');
    expect([wrapper.emitted('open-register'), wrapper.emitted('edit-key'), wrapper.emitted('open-backup')]).toEqual([[[]], [[travel]], [[]]]);
    expect(card('travel').attributes('data-expanded')).toBe('true');
  });

  it('takes the keyboard through the screen in reading order', async () => {
    await show([travel]);
    const order = focusableElements(byTestId('screen-inventory').element as HTMLElement).map((element) => element.dataset.testid);
    expect(order).toEqual([
      'inventory-template',
      'inventory-csv',
      'inventory-backup',
      'inventory-identify',
      'inventory-register',
      'inventory-search',
      'inventory-color-all',
      'inventory-color',
      'inventory-tag',
      'record-dot',
      'record-reregister',
      'record-edit',
      'record-delete',
      'record-toggle',
    ]);
  });

  it('shows texts from records and keys as text, and a colour only as #RRGGBB style', async () => {
    const hostile = recordWith({ id: 'h', nickname: '<img src=x onerror=alert(1)>', memo: '<b>m</b>', tags: ['<i>t</i>'], colorTag: 'red;background:url(x)' });
    await show([hostile], { productName: '<script>k</script>' }, hostile);
    expect(wrapper.find('img[src="x"], b, i, script').exists()).toBe(false);
    expect([inCard('h', 'record-nickname').text(), byTestId('connected-key-name').text()]).toEqual(['<img src=x onerror=alert(1)>', '<script>k</script>']);
    expect(wrapper.findAll('[style*="url"]')).toHaveLength(0);
  });
});
