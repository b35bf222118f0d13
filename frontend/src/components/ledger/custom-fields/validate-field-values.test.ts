import { beforeAll, describe, expect, it } from 'vitest';
import type { CustomFieldDef } from '../../../api/ledger-template-types';
import { createAppI18n } from '../../../i18n';
import { templateField, templateOf } from '../../../test-support/template-fixtures';
import { textOf } from '../../../alerts/alert-text';
import { validateFieldValues as problemOf } from './validate-field-values';

// The problem as drawn in the language shown now.
function validateFieldValues(...args: Parameters<typeof problemOf>): string | null {
  const problem = problemOf(...args);
  return problem === null ? null : textOf(problem);
}

beforeAll(() => createAppI18n('en'));

const named = (overrides: Partial<CustomFieldDef>) => templateField({ id: 'f', label: 'Asset', ...overrides });

describe('validateFieldValues', () => {
  it.each<[string, Partial<CustomFieldDef>, unknown, string | null]>([
    ['an empty optional field', { fieldType: 'number' }, '', null],
    ['a missing required field', { required: true }, undefined, '"Asset" is required.'],
    ['a blank required field', { required: true }, ' \u3000', '"Asset" is required.'],
    ['a null required checkbox', { fieldType: 'checkbox', required: true }, null, '"Asset" is required.'],
    ['an unticked required checkbox', { fieldType: 'checkbox', required: true }, false, null],
    ['a number typed with blanks', { fieldType: 'number', min: 1, max: 12 }, ' 12 ', null],
    ['a number as a number', { fieldType: 'number' }, 3.5, null],
    ['a number that is no number', { fieldType: 'number' }, '12a', 'Enter a number for "Asset".'],
    ['a hexadecimal number', { fieldType: 'number' }, '0x10', 'Enter a number for "Asset".'],
    ['a number on its lower bound', { fieldType: 'number', min: 5 }, '5', null],
    ['a number below the bound', { fieldType: 'number', min: 5, max: 10 }, 4, 'The value of "Asset" is out of range.'],
    ['a number above the bound', { fieldType: 'number', max: 10 }, '11', 'The value of "Asset" is out of range.'],
    ['a text at its limit', { maxLength: 3 }, 'abc', null],
    ['a text at its limit with blanks', { maxLength: 3 }, '  abc  ', null],
    ['a text over its limit', { maxLength: 3 }, 'abcd', '"Asset" must be 3 characters or fewer.'],
    ['a text of wide characters at its limit', { maxLength: 3 }, '😀😀😀', null],
    ['a text over the shared limit', {}, 'x'.repeat(2001), '"Asset" must be 2000 characters or fewer.'],
    ['a text with a larger stored limit', { maxLength: 5000 }, 'x'.repeat(2001), '"Asset" must be 2000 characters or fewer.'],
    ['a multiline text over its limit', { fieldType: 'multilineText', maxLength: 4 }, 'ab\ncd', '"Asset" must be 4 characters or fewer.'],
    ['a date', { fieldType: 'date' }, '2026-10-13', null],
    ['a date with one-digit month and day', { fieldType: 'date' }, '2026-1-5', 'Enter a date for "Asset".'],
    ['a date and time', { fieldType: 'date' }, '2026-10-13T10:00', 'Enter a date for "Asset".'],
    ['a choice that is no option', { fieldType: 'select', options: ['A'] }, 'B', null],
    ['a checkbox with a text', { fieldType: 'checkbox' }, 'yes', null],
  ])('passes or refuses %s', (_case, overrides, value, message) => {
    expect(validateFieldValues(templateOf([named(overrides)]), { f: value })).toBe(message);
  });

  it('answers the first problem in template order and skips archived fields', () => {
    const template = templateOf([
      templateField({ id: 'gone', label: 'Gone', required: true, archived: true }),
      templateField({ id: 'b', label: 'Second', fieldType: 'number' }),
      templateField({ id: 'a', label: 'First', required: true }),
    ]);
    expect(validateFieldValues(template, { b: 'x' })).toBe('Enter a number for "Second".');
    expect(validateFieldValues(template, { b: '1' })).toBe('"First" is required.');
    expect(validateFieldValues(template, { b: '1', a: 'ok' })).toBeNull();
  });

  it('speaks the UI language', () => {
    createAppI18n('ja');
    expect(validateFieldValues(templateOf([named({ required: true })]), {})).toBe('「Asset」は必須の項目です。');
    createAppI18n('en');
  });
});
