import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import MdsModal from './MdsModal.vue';
import { createAppI18n } from '../../../i18n';
import { vTooltip } from '../../../tooltip/directive';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { infoWith } from '../../../test-support/device-fixtures';
import { useDeviceStore } from '../../../stores/device';

const noData = { available: false, no: null, nextUpdate: null, fetchedAt: null, entryCount: 0, isStale: false, legalHeader: null };
const stored = {
  available: true,
  no: 81,
  nextUpdate: '2026-12-01',
  fetchedAt: '2026-11-02T09:30:00+00:00',
  entryCount: 204,
  isStale: false,
  legalHeader: 'Retrieval and use of this BLOB indicates acceptance of the appropriate agreement.',
};
const storedStale = { ...stored, nextUpdate: '2020-01-01', isStale: true, legalHeader: null };

describe('model database dialog', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;
  let wrapper: VueWrapper | undefined;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    wrapper?.unmount();
    disposePinia(pinia);
    restoreWebViewTransport();
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  async function open(status: unknown) {
    backEnd.handle('get_mds_status', () => status);
    wrapper = mount(MdsModal, {
      props: { isOpen: true },
      attachTo: document.body,
      global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip } },
    });
    await flushPromises();
    return wrapper;
  }

  const has = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`).exists();
  const text = (testId: string) => wrapper!.get(`[data-testid="${testId}"]`).text();
  const disabled = (testId: string) => wrapper!.get(`[data-testid="${testId}"]`).attributes('disabled') !== undefined;

  it('shows nothing stored: no rows, no legal header, no stale warning, the update offered', async () => {
    await open(noData);
    expect(text('mds-not-fetched')).toBe('Not downloaded yet');
    expect([has('mds-status-rows'), has('mds-legal-header'), has('mds-stale-notice')]).toEqual([false, false, false]);
    expect(disabled('mds-update')).toBe(false);
  });

  it('shows stored data with its legal header', async () => {
    await open(stored);
    expect([text('mds-data-no'), text('mds-next-update'), text('mds-entry-count')]).toEqual(['81', '2026-12-01', '204 models']);
    expect(text('mds-fetched-at')).toBe(new Date('2026-11-02T09:30:00+00:00').toLocaleString());
    expect(text('mds-legal-header')).toContain('Retrieval and use of this BLOB');
    expect(has('mds-stale-notice')).toBe(false);
  });

  it('warns about stale data until an update brings a later date', async () => {
    await open(storedStale);
    expect(text('mds-stale-notice')).toContain('The next scheduled update date has passed.');
    expect(has('mds-legal-header')).toBe(false);
    backEnd.handle('update_mds', () => ({ status: stored, updated: true }));
    await wrapper!.get('[data-testid="mds-update"]').trigger('click');
    await flushPromises();
    expect(has('mds-stale-notice')).toBe(false);
    expect(text('mds-data-no')).toBe('81');
  });

  it('makes one update of a double press, keeps both close buttons shut meanwhile, and refreshes the key first', async () => {
    await open(noData);
    const device = useDeviceStore();
    device.deviceInfo = infoWith();
    let finish: () => void = () => {};
    backEnd.handle('update_mds', () => new Promise((resolve) => (finish = () => resolve({ status: stored, updated: true }))));
    let lookupsWhileUpdating = 0;
    backEnd.handle('lookup_mds', () => {
      lookupsWhileUpdating += disabled('mds-update') ? 1 : 0;
      return { description: 'Model', friendlyNames: {} };
    });
    const button = wrapper!.get('[data-testid="mds-update"]');
    await button.trigger('click');
    await button.trigger('click');
    await flushPromises();
    expect(text('mds-update')).toBe('Downloading...');
    expect([disabled('mds-update'), disabled('mds-close'), has('dialog-close-cross')]).toEqual([true, true, false]);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    await wrapper!.get('[data-testid="mds-close"]').trigger('click');
    expect(wrapper!.emitted('close')).toBeUndefined();
    finish();
    await flushPromises();
    expect(backEnd.calls.filter((call) => call.cmd === 'update_mds')).toHaveLength(1);
    expect(lookupsWhileUpdating).toBe(1);
    expect(device.deviceInfo?.mds).toEqual({ description: 'Model', friendlyNames: {} });
    expect(text('mds-message')).toContain('The model database has been updated to the latest data.');
    expect([disabled('mds-update'), disabled('mds-close')]).toEqual([false, false]);
  });

  it('says when the data was already the latest, without asking the key store', async () => {
    await open(stored);
    useDeviceStore().deviceInfo = infoWith();
    backEnd.handle('update_mds', () => ({ status: stored, updated: false }));
    await wrapper!.get('[data-testid="mds-update"]').trigger('click');
    await flushPromises();
    expect(text('mds-message')).toContain('The model database is already up to date.');
    expect(backEnd.calls.map((call) => call.cmd)).not.toContain('lookup_mds');
  });

  it('shows a rate-limited download in the words of the error mapper and keeps the rows', async () => {
    await open(stored);
    backEnd.handle('update_mds', () => {
      throw 'MDS_RATE_LIMITED: HTTP 429';
    });
    await wrapper!.get('[data-testid="mds-update"]').trigger('click');
    await flushPromises();
    expect(text('mds-message')).toContain('The FIDO Alliance server is temporarily limiting downloads.');
    expect(text('mds-data-no')).toBe('81');
  });

  it('clears its message and reads the status again at each opening; closes by Escape', async () => {
    await open(stored);
    backEnd.handle('update_mds', () => ({ status: stored, updated: false }));
    await wrapper!.get('[data-testid="mds-update"]').trigger('click');
    await flushPromises();
    await wrapper!.setProps({ isOpen: false });
    await wrapper!.setProps({ isOpen: true });
    await flushPromises();
    expect(wrapper!.find('[data-testid="mds-message"] [role]').exists()).toBe(false);
    expect(backEnd.calls.filter((call) => call.cmd === 'get_mds_status')).toHaveLength(2);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    expect(wrapper!.emitted('close')).toHaveLength(1);
  });

  it('stays open on a click beside its panel', async () => {
    await open(stored);
    const backdrop = wrapper!.get('[role="dialog"]').element.parentElement!;
    backdrop.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    expect(wrapper!.emitted('close')).toBeUndefined();
  });

  it('draws nothing while closed', async () => {
    backEnd.handle('get_mds_status', () => stored);
    wrapper = mount(MdsModal, { props: { isOpen: false }, global: { plugins: [pinia, createAppI18n('en')] } });
    await flushPromises();
    expect(wrapper.find('[role="dialog"]').exists()).toBe(false);
    expect(backEnd.calls).toEqual([]);
  });

  it('takes focus into its panel when it opens and gives it back when it closes', async () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    await open(stored);
    expect(document.activeElement?.getAttribute('aria-busy')).toBe('false');
    await wrapper!.setProps({ isOpen: false });
    await flushPromises();
    expect(document.activeElement).toBe(opener);
  });
});
