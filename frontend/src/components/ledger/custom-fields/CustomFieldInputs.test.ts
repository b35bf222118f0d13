import { afterEach, describe, expect, it } from 'vitest';
import { mount, type VueWrapper } from '@vue/test-utils';
import type { CustomFieldDef, CustomFieldValues } from '../../../api/ledger-template-types';
import { createAppI18n } from '../../../i18n';
import { templateField } from '../../../test-support/template-fixtures';
import CustomFieldInputs from './CustomFieldInputs.vue';

let wrapper: VueWrapper | undefined;
afterEach(() => wrapper?.unmount());

function show(fields: CustomFieldDef[], modelValue: CustomFieldValues = {}, disabled = false) {
  wrapper = mount(CustomFieldInputs, { props: { fields, modelValue, disabled }, global: { plugins: [createAppI18n('en')] } });
  return wrapper;
}

const control = (id: string) => wrapper!.get(`#cf-${id}`);
const sentValues = () => (wrapper!.emitted('update:modelValue') ?? []).map(([values]) => values);

describe('the custom-field inputs', () => {
  it('draw nothing without fields', () => {
    expect(show([]).html()).toBe('<!--v-if-->');
  });

  it.each<[Partial<CustomFieldDef>, string, string | null]>([
    [{ fieldType: 'text', maxLength: 40 }, 'input[type="text"]:not([maxlength])', null],
    [{ fieldType: 'multilineText', maxLength: 5000 }, 'textarea[rows="3"]:not([maxlength])', null],
    [{ fieldType: 'number', min: 1, max: 12 }, 'input[type="number"][step="any"][min="1"][max="12"]', '1 to 12'],
    [{ fieldType: 'number', min: 0 }, 'input[type="number"][min="0"]:not([max])', '0 or more'],
    [{ fieldType: 'number', max: 2.5 }, 'input[type="number"][max="2.5"]:not([min])', '2.5 or less'],
    [{ fieldType: 'number' }, 'input[type="number"]:not([min]):not([max])', null],
    [{ fieldType: 'date' }, 'input[type="date"]', null],
    [{ fieldType: 'select', options: ['A', 'B'] }, 'select', null],
    [{ fieldType: 'checkbox' }, 'input[type="checkbox"]', null],
  ])('draw a %j field as %s with the range hint %j', (kind, selector, hint) => {
    show([templateField({ id: 'f', ...kind })]);
    expect(control('f').element.matches(selector)).toBe(true);
    const hintElement = wrapper!.find('[data-testid="cf-range-hint"]');
    expect(hintElement.exists() ? hintElement.text() : null).toBe(hint);
  });

  it.each<[Partial<CustomFieldDef>, unknown, string, unknown]>([
    [{ fieldType: 'text' }, 'Desk', 'Desk 2', 'Desk 2'],
    [{ fieldType: 'multilineText' }, '', 'a\nb', 'a\nb'],
    [{ fieldType: 'number' }, 12, '12.5', '12.5'],
    [{ fieldType: 'date' }, '', '2026-10-13', '2026-10-13'],
    [{ fieldType: 'select', options: ['A', 'B'] }, 'A', 'B', 'B'],
    [{ fieldType: 'select', options: ['A', 'B'] }, 'A', '', ''],
  ])('show a %j field holding %j and send what the user gives it', async (kind, value, given, expected) => {
    show([templateField({ id: 'f', ...kind }), templateField({ id: 'other' })], { f: value, other: 'kept' });
    expect((control('f').element as HTMLInputElement).value).toBe(String(value));
    await control('f').setValue(given);
    expect(sentValues()).toEqual([{ f: expected, other: 'kept' }]);
  });

  // The browser's maxlength would count an emoji twice.
  it.each<[Partial<CustomFieldDef>, string, string]>([
    [{ fieldType: 'text', maxLength: 3 }, '🔑🔑🔑', '🔑🔑🔑'],
    [{ fieldType: 'text', maxLength: 3 }, '🔑🔑🔑🔑', '🔑🔑🔑'],
    [{ fieldType: 'multilineText', maxLength: 3 }, '🔑\n🔑x', '🔑\n🔑'],
    [{ fieldType: 'text' }, '🔑'.repeat(2001), '🔑'.repeat(2000)],
  ])('hold a %j field to its limit in characters: %j sends %j', async (kind, given, expected) => {
    show([templateField({ id: 'f', ...kind })]);
    await control('f').setValue(given);
    expect([(control('f').element as HTMLInputElement).value, sentValues()]).toEqual([expected, [{ f: expected }]]);
  });

  it('leave text an input method is composing alone until it is committed', () => {
    show([templateField({ id: 'f', fieldType: 'text', maxLength: 2 })]);
    const box = control('f').element as HTMLInputElement;
    box.value = 'あいう';
    box.dispatchEvent(new InputEvent('input', { isComposing: true }));
    expect(box.value).toBe('あいう');
    box.dispatchEvent(new CompositionEvent('compositionend'));
    expect([box.value, sentValues()]).toEqual(['あい', [{ f: 'あいう' }, { f: 'あい' }]]);
  });

  it('ticks a checkbox for any true-like value and sends a bool', async () => {
    show([templateField({ id: 'f', fieldType: 'checkbox', label: 'Spare' })], { f: 'yes' });
    expect((control('f').element as HTMLInputElement).checked).toBe(true);
    await control('f').setValue(false);
    expect(sentValues()).toEqual([{ f: false }]);
  });

  it('offers a choice list with an empty first entry', () => {
    show([templateField({ id: 'f', fieldType: 'select', options: ['A', 'B'] })]);
    const entries = control('f').findAll('option').map((option) => [option.attributes('value'), option.text()]);
    expect(entries).toEqual([
      ['', 'Select'],
      ['A', 'A'],
      ['B', 'B'],
    ]);
  });

  it('marks required fields but a checkbox, which carries its name beside it', () => {
    show([
      templateField({ id: 'a', label: 'Asset', required: true }),
      templateField({ id: 'b', label: 'Spare', fieldType: 'checkbox', required: true }),
      templateField({ id: 'c', label: 'Room' }),
    ]);
    const captions = wrapper!.findAll('label').map((label) => label.text());
    expect(captions).toEqual(['Asset*', 'Spare', 'Room']);
    expect(wrapper!.find('label[for="cf-a"]').exists()).toBe(true);
  });

  it.each<[number | null, string, string | null, boolean]>([
    [5, 'abc', '3 / 5 characters', false],
    [5, '😀😀😀😀😀😀', '6 / 5 characters', true],
    [5000, 'abc', '3 / 2000 characters', false],
    [null, 'abc', null, false],
  ])('count the characters of a text limited to %j', (maxLength, value, counter, over) => {
    show([templateField({ id: 'f', maxLength })], { f: value });
    const shown = wrapper!.find('[data-testid="cf-char-count"]');
    expect(shown.exists() ? shown.text() : null).toBe(counter);
    if (counter !== null) expect(shown.classes('text-rose-400')).toBe(over);
  });

  it('disable every input', () => {
    const kinds = ['text', 'multilineText', 'number', 'date', 'select', 'checkbox'] as const;
    show(kinds.map((fieldType) => templateField({ id: fieldType, fieldType })), {}, true);
    expect(kinds.filter((kind) => control(kind).attributes('disabled') === undefined)).toEqual([]);
  });
});
