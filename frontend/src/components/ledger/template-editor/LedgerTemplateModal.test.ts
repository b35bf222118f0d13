import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import type { LedgerTemplate } from '../../../api/ledger-template-types';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { createAppI18n } from '../../../i18n';
import { useKeyStore } from '../../../stores/keyStore';
import { templateField, templateOf } from '../../../test-support/template-fixtures';
import { vTooltip } from '../../../tooltip/directive';
import LedgerTemplateModal from './LedgerTemplateModal.vue';

const stored = templateOf(
  [
    templateField({ id: 'asset', label: 'Asset', maxLength: 20 }),
    templateField({ id: 'old', label: 'Old', fieldType: 'date', archived: true }),
    templateField({ id: 'dept', label: 'Dept', fieldType: 'select', options: ['Sales', 'Dev'], defaultValue: 'Dev' }),
  ],
  4,
);

describe('the ledger template dialog', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;
  let wrapper: VueWrapper;
  let saved: unknown[];

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
    saved = [];
    backEnd.handle('get_ledger_template', () => stored);
    backEnd.handle('save_ledger_template', ({ template }) => {
      saved.push(template);
      const request = template as LedgerTemplate;
      return { ...request, version: stored.version + 1, updatedAt: '2026-10-14T00:00:00+00:00' };
    });
  });
  afterEach(() => {
    wrapper?.unmount();
    disposePinia(pinia);
    restoreWebViewTransport();
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  async function open() {
    wrapper = mount(LedgerTemplateModal, {
      props: { isOpen: true },
      attachTo: document.body,
      global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip }, stubs: { transition: false } },
    });
    await flushPromises();
  }

  const all = (testId: string) => wrapper.findAll(`[data-testid="${testId}"]`);
  const one = (testId: string) => wrapper.get(`[data-testid="${testId}"]`);
  const has = (testId: string) => wrapper.find(`[data-testid="${testId}"]`).exists();
  const labels = () => all('template-field-label').map((input) => (input.element as HTMLInputElement).value);
  const archivedLabels = () => all('template-archived-field').map((row) => row.findAll('span').map((part) => part.text()).join(' '));
  const message = () => wrapper.find('[data-testid="template-message"][data-alert-type]');
  const disabled = (testId: string) => one(testId).attributes('disabled') !== undefined;
  const editorOf = (id: string) => wrapper.get(`[data-testid="template-field"][data-field-id="${id}"]`);
  const pressEscape = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));

  async function clickSave() {
    await one('template-save').trigger('click');
    await flushPromises();
  }

  it('edits the stored template: active fields in order, archived ones set apart, saved types locked', async () => {
    await open();
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['get_ledger_template']);
    expect(labels()).toEqual(['Asset', 'Dept']);
    expect(archivedLabels()).toEqual(['Old (Date)']);
    expect(all('template-field-type').map((select) => select.attributes('disabled') !== undefined)).toEqual([true, true]);
    expect((editorOf('dept').get('[data-testid="template-options"]').element as HTMLTextAreaElement).value).toBe('Sales\nDev');
    expect([has('template-no-fields'), has('template-problem'), disabled('template-save')]).toEqual([false, false, false]);
  });

  it('says so when no field is active', async () => {
    backEnd.handle('get_ledger_template', () => templateOf([templateField({ id: 'old', archived: true })]));
    await open();
    expect(one('template-no-fields').text()).toBe('No custom fields yet. Create one with "Add field".');
  });

  it('adds a field with a free type, focused, and blocks saving until it has a name', async () => {
    await open();
    await one('template-add').trigger('click');
    await flushPromises();
    const added = all('template-field').at(-1)!;
    const label = added.get('[data-testid="template-field-label"]');
    expect(document.activeElement).toBe(label.element);
    expect(added.get('[data-testid="template-field-type"]').attributes('disabled')).toBeUndefined();
    expect(one('template-problem').text()).toBe('Enter a field name.');
    expect(disabled('template-save')).toBe(true);
    await label.setValue('Count');
    await added.get('[data-testid="template-field-type"]').setValue('number');
    await added.get('[data-testid="template-max"]').setValue('10');
    await added.get('[data-testid="template-min"]').setValue('3');
    await added.get('[data-testid="template-max"]').setValue('');
    expect(has('template-problem')).toBe(false);
    await clickSave();
    const request = saved[0] as LedgerTemplate;
    expect(request.version).toBe(4);
    expect(request.fields.map((field) => field.label)).toEqual(['Asset', 'Old', 'Dept', 'Count']);
    expect(request.fields[3]).toMatchObject({ fieldType: 'number', min: 3, max: null, maxLength: null, defaultValue: null, archived: false });
  });

  it('stores what the back end answered: the key store, the list, a success message', async () => {
    await open();
    await editorOf('asset').get('[data-testid="template-field-label"]').setValue('  Asset tag ');
    await clickSave();
    expect(useKeyStore().ledgerTemplate.version).toBe(5);
    expect(labels()).toEqual(['Asset tag', 'Dept']);
    expect([message().attributes('data-alert-type'), message().text()]).toEqual(['success', 'The ledger template has been saved.']);
    expect(disabled('template-save')).toBe(false);
  });

  it.each([
    ['64 emoji whole, each one character as the back end counts', '🔑'.repeat(64), '🔑'.repeat(64)],
    ['no more than 64 characters', `${'🔑'.repeat(60)}abcde`, `${'🔑'.repeat(60)}abcd`],
  ])('takes a field name of %s', async (_, typed, kept) => {
    await open();
    const label = editorOf('asset').get('[data-testid="template-field-label"]');
    await label.setValue(typed);
    expect([label.attributes('maxlength'), (label.element as HTMLInputElement).value]).toEqual([undefined, kept]);
    await clickSave();
    expect((saved[0] as LedgerTemplate).fields[0]!.label).toBe(kept);
  });

  it('shows a refused save in the back end words without its code, and keeps the list', async () => {
    await open();
    backEnd.handle('save_ledger_template', () => Promise.reject('TEMPLATE_INVALID: 項目「Asset」の種類は変更できません。'));
    await editorOf('asset').get('[data-testid="template-field-label"]').setValue('Asset 2');
    await clickSave();
    expect([message().attributes('data-alert-type'), message().text()]).toEqual(['error', '項目「Asset」の種類は変更できません。']);
    expect(labels()).toEqual(['Asset 2', 'Dept']);
    expect(useKeyStore().ledgerTemplate.version).toBe(4);
  });

  it('cannot be closed while a save runs, and saves once for a double press', async () => {
    await open();
    let finish: () => void = () => {};
    backEnd.handle('save_ledger_template', () => new Promise((resolve) => (finish = () => resolve(stored))));
    await one('template-save').trigger('click');
    await one('template-save').trigger('click');
    expect([disabled('template-save'), disabled('template-close'), has('dialog-close-cross')]).toEqual([true, true, false]);
    pressEscape();
    await one('template-close').trigger('click');
    expect(wrapper.emitted('close')).toBeUndefined();
    finish();
    await flushPromises();
    expect(backEnd.calls.filter((call) => call.cmd === 'save_ledger_template')).toHaveLength(1);
    pressEscape();
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it('archives a removed saved field, drops a removed new one, and restores', async () => {
    await open();
    await one('template-add').trigger('click');
    await all('template-remove').at(-1)!.trigger('click');
    await editorOf('asset').get('[data-testid="template-remove"]').trigger('click');
    await flushPromises();
    expect(labels()).toEqual(['Dept']);
    expect(archivedLabels()).toEqual(['Asset (Text (single line))', 'Old (Date)']);
    expect((document.activeElement as HTMLElement).dataset.testid).toBe('template-restore');
    await clickSave();
    expect((saved[0] as LedgerTemplate).fields.map((field) => [field.id, field.archived])).toEqual([
      ['asset', true],
      ['old', true],
      ['dept', false],
    ]);
    await wrapper.get('[data-field-id="old"] [data-testid="template-restore"]').trigger('click');
    expect(labels()).toEqual(['Old', 'Dept']);
  });

  it('moves a field past archived ones to the next active field and keeps the focus on the move', async () => {
    await open();
    expect([disabled('template-move-up'), editorOf('dept').get('[data-testid="template-move-down"]').attributes('disabled')]).toEqual([
      true,
      '',
    ]);
    await editorOf('asset').get('[data-testid="template-move-down"]').trigger('click');
    await flushPromises();
    expect(labels()).toEqual(['Dept', 'Asset']);
    expect(document.activeElement).toBe(editorOf('asset').get('[data-testid="template-move-up"]').element);
    await clickSave();
    expect((saved[0] as LedgerTemplate).fields.map((field) => field.id)).toEqual(['dept', 'old', 'asset']);
  });

  it('drops unsaved changes when closed and reopened', async () => {
    await open();
    await editorOf('asset').get('[data-testid="template-field-label"]').setValue('Changed');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect(labels()).toEqual(['Asset', 'Dept']);
    expect(backEnd.calls.filter((call) => call.cmd === 'get_ledger_template')).toHaveLength(2);
  });

  it('keeps the copy of the latest opening when an earlier load answers late', async () => {
    let answerFirst: (template: LedgerTemplate) => void = () => {};
    backEnd.handle('get_ledger_template', () => new Promise((resolve) => (answerFirst = resolve)));
    await open();
    await wrapper.setProps({ isOpen: false });
    backEnd.handle('get_ledger_template', () => stored);
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    answerFirst(templateOf([templateField({ id: 'stale', label: 'Stale' })]));
    await flushPromises();
    expect(labels()).toEqual(['Asset', 'Dept']);
  });

  it('edits the template it had when loading fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    backEnd.handle('get_ledger_template', () => Promise.reject('台帳テンプレートの解析に失敗しました: x'));
    useKeyStore().ledgerTemplate = stored;
    await open();
    expect(labels()).toEqual(['Asset', 'Dept']);
    expect(message().exists()).toBe(false);
  });
});
