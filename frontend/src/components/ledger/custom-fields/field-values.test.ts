import { beforeAll, describe, expect, it } from 'vitest';
import type { CustomFieldDef, CustomFieldType } from '../../../api/ledger-template-types';
import { createAppI18n } from '../../../i18n';
import { templateField as field, templateOf } from '../../../test-support/template-fixtures';
import { countCharacters, fieldMaxLength, isEmptyFieldValue, readFieldNumber } from './field-rules';
import { activeFields, defaultFieldValues, fieldValuesPayload, formatFieldValue, recordFieldValues } from './field-values';

beforeAll(() => createAppI18n('en'));

describe('the custom-field rules', () => {
  it.each([
    [null, 2000],
    [12, 12],
    [2000, 2000],
    [5000, 2000],
    [0, 0],
  ])('a text field with maxLength %j takes %i characters', (maxLength, limit) => {
    expect(fieldMaxLength({ maxLength })).toBe(limit);
  });

  it.each([
    [null, 0],
    [undefined, 0],
    ['', 0],
    ['abc', 3],
    ['キー', 2],
    ['😀a', 2],
    [12.5, 4],
    [false, 5],
  ])('counts %j as %i characters', (value, count) => {
    expect(countCharacters(value)).toBe(count);
  });

  it.each([
    [null, true],
    [undefined, true],
    ['', true],
    [' \u3000\t', true],
    [' a ', false],
    [0, false],
    [false, false],
  ])('takes %j as empty: %j', (value, empty) => {
    expect(isEmptyFieldValue(value)).toBe(empty);
  });

  it.each([
    [12, 12],
    [' 12 ', 12],
    ['\u300012\u3000', 12],
    ['-1.5', -1.5],
    ['+.5', 0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['1E-2', 0.01],
    ['0x10', Number.NaN],
    ['0b1', Number.NaN],
    ['1,000', Number.NaN],
    ['Infinity', Number.NaN],
    ['', Number.NaN],
    ['abc', Number.NaN],
    [true, Number.NaN],
    [null, Number.NaN],
  ])('reads the number %j as %d', (value, number) => {
    expect(readFieldNumber(value)).toBe(number);
  });
});

const kinds: CustomFieldType[] = ['text', 'multilineText', 'number', 'date', 'select', 'checkbox'];
const oneOfEach = kinds.map((fieldType) => field({ id: fieldType, fieldType }));
const archived = field({ id: 'old', archived: true, defaultValue: 'kept' });

describe('the values of the record forms', () => {
  it('show the fields that are not archived, in template order', () => {
    const template = templateOf([field({ id: 'b' }), archived, field({ id: 'a' })]);
    expect(activeFields(template).map((active) => active.id)).toEqual(['b', 'a']);
    expect(activeFields(null)).toEqual([]);
  });

  it('start a new record with the defaults, a blank of its kind where a field has none', () => {
    const template = templateOf([
      ...oneOfEach,
      field({ id: 'n5', fieldType: 'number', defaultValue: 5 }),
      field({ id: 'yes', fieldType: 'checkbox', defaultValue: true }),
      archived,
    ]);
    expect(defaultFieldValues(template)).toEqual({
      text: '',
      multilineText: '',
      number: '',
      date: '',
      select: '',
      checkbox: false,
      n5: 5,
      yes: true,
    });
  });

  it("start an edit with the record's values, blanks for the fields it lacks, nothing of archived fields", () => {
    const template = templateOf([...oneOfEach, archived]);
    const record = { text: 'Desk', number: 12, checkbox: true, old: 'kept', gone: 'x' };
    expect(recordFieldValues(template, record)).toEqual({
      text: 'Desk',
      multilineText: '',
      number: 12,
      date: '',
      select: '',
      checkbox: true,
    });
    expect(recordFieldValues(template, undefined)).toEqual(defaultFieldValues(templateOf(oneOfEach)));
  });

  it('send the values that are not empty, numbers as numbers and checkboxes as bools', () => {
    const template = templateOf([...oneOfEach, field({ id: 'typo', fieldType: 'number' }), archived]);
    const values = {
      text: '   ',
      multilineText: 'line 1\nline 2',
      number: ' 12 ',
      date: '2026-10-13',
      select: 'A',
      checkbox: false,
      typo: '12a',
      old: 'from before',
    };
    expect(fieldValuesPayload(template, values)).toEqual({
      multilineText: 'line 1\nline 2',
      number: 12,
      date: '2026-10-13',
      select: 'A',
      checkbox: false,
      typo: '12a',
    });
    expect(fieldValuesPayload(template, { number: 7, checkbox: true })).toEqual({ number: 7, checkbox: true });
  });

  it.each<[Partial<CustomFieldDef>, unknown, string]>([
    [{ fieldType: 'text' }, null, ''],
    [{ fieldType: 'text' }, undefined, ''],
    [{ fieldType: 'text' }, '', ''],
    [{ fieldType: 'text' }, 'Desk', 'Desk'],
    [{ fieldType: 'number' }, 12.5, '12.5'],
    [{ fieldType: 'checkbox' }, true, 'Yes'],
    [{ fieldType: 'checkbox' }, false, 'No'],
    [{ fieldType: 'checkbox' }, 'true', 'No'],
    [{ fieldType: 'checkbox' }, null, ''],
  ])('show a %j value %j as %j', (kind, value, shown) => {
    expect(formatFieldValue(field(kind), value)).toBe(shown);
  });
});
