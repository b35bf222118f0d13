import { describe, expect, it } from 'vitest';
import type { CustomFieldDef } from '../../../api/ledger-template-types';
import { templateField, templateOf } from '../../../test-support/template-fixtures';
import { changeFieldType, editableFieldsOf, newEditableField, parseOptions, type EditableField } from './editable-field';
import { saveFailureText, templateRequest } from './template-request';

function sent(overrides: Partial<EditableField>): CustomFieldDef {
  const field = { ...newEditableField('f'), label: 'Asset', ...overrides };
  return templateRequest(templateOf([]), [field]).fields[0]!;
}

describe('the template the editor sends', () => {
  it.each([
    [' A \n\nA\n\u3000\nb\n a', ['A', 'b', 'a']],
    ['', []],
    ['a\r\nb', ['a', 'b']],
  ])('reads the choices %j as %j', (text, options) => {
    expect(parseOptions(text)).toEqual(options);
  });

  it.each<[string, Partial<EditableField>, Partial<CustomFieldDef>]>([
    ['a trimmed name', { label: '\u3000Asset ' }, { label: 'Asset' }],
    ['an empty default as none', { defaultValue: '' }, { defaultValue: null }],
    ['a blank default as none', { defaultValue: '  ' }, { defaultValue: null }],
    ['a text default as text', { defaultValue: 'Desk' }, { defaultValue: 'Desk' }],
    ['a number default as a number', { fieldType: 'number', defaultValue: 5 }, { defaultValue: 5 }],
    ['a ticked checkbox default', { fieldType: 'checkbox', defaultValue: true }, { defaultValue: true }],
    ['an unticked checkbox default as none', { fieldType: 'checkbox', defaultValue: false }, { defaultValue: null }],
    ['a date default as text', { fieldType: 'date', defaultValue: '2026-10-13' }, { defaultValue: '2026-10-13' }],
    ['the choices of a choice field', { fieldType: 'select', optionsText: 'B\n A\nB', options: ['old'] }, { options: ['B', 'A'] }],
    ['no choices for another kind', { fieldType: 'text', optionsText: 'A', options: ['A'] }, { options: [] }],
    ['the bounds of a number', { fieldType: 'number', min: 3, max: '' }, { min: 3, max: null }],
    ['no bounds for a text', { fieldType: 'text', min: 3, max: 4 }, { min: null, max: null }],
    ['the max length of a text', { fieldType: 'multilineText', maxLength: 40 }, { maxLength: 40 }],
    ['an emptied max length as none', { fieldType: 'text', maxLength: '' }, { maxLength: null }],
    ['no max length for a date', { fieldType: 'date', maxLength: 40 }, { maxLength: null }],
  ])('sends %s', (_case, overrides, expected) => {
    expect(sent(overrides)).toMatchObject(expected);
  });

  it('sends every member of every field, archived ones included, with the version it was given', () => {
    const stored = templateOf([templateField({ id: 'a', label: 'A', archived: true }), templateField({ id: 'b', label: 'B' })], 7);
    const request = templateRequest(stored, editableFieldsOf(stored));
    expect(request).toEqual(stored);
    expect(templateRequest({ version: 0, fields: [] }, []).updatedAt).toBeNull();
  });

  it('starts a new type without the old default and bounds', () => {
    const field = { ...newEditableField(), defaultValue: 'x', min: 1, max: 2, maxLength: 3 };
    changeFieldType(field, 'checkbox');
    expect(field).toMatchObject({ fieldType: 'checkbox', defaultValue: false, min: null, max: null, maxLength: null });
    changeFieldType(field, 'number');
    expect(field.defaultValue).toBeNull();
  });

  it('makes each new field with its own identity', () => {
    const [one, two] = [newEditableField(), newEditableField()];
    expect(one.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(one.id).not.toBe(two.id);
  });
});

describe('a refused save', () => {
  it.each([
    ['TEMPLATE_INVALID: 項目名「A」が重複しています。', '項目名「A」が重複しています。'],
    ['TEMPLATE_INVALID: TEMPLATE_INVALID:  「x」には数値を入力してください。', '「x」には数値を入力してください。'],
    ['TEMPLATE_INVALID:項目 ID がありません。\nTEMPLATE_INVALID: next', '項目 ID がありません。\nTEMPLATE_INVALID: next'],
    ['台帳テンプレートの保存に失敗しました: disk full', '台帳テンプレートの保存に失敗しました: disk full'],
    ['first line\nTEMPLATE_INVALID: second', 'first line\nTEMPLATE_INVALID: second'],
  ])('shows %j as %j', (failure, shown) => {
    expect(saveFailureText(failure)).toBe(shown);
  });

  it('shows a thrown error by its message', () => {
    expect(saveFailureText(new Error('TEMPLATE_INVALID: 選択肢は 100 個までです。'))).toBe('選択肢は 100 個までです。');
  });
});
