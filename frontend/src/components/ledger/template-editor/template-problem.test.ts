import { beforeAll, describe, expect, it } from 'vitest';
import { createAppI18n } from '../../../i18n';
import { newEditableField, type EditableField } from './editable-field';
import { templateProblem } from './template-problem';

beforeAll(() => createAppI18n('en'));

function field(overrides: Partial<EditableField>): EditableField {
  return { ...newEditableField(), label: 'Asset', ...overrides };
}

describe('templateProblem', () => {
  it.each<[string, Partial<EditableField>[], string | null]>([
    ['no fields', [], null],
    ['a plain text field', [{}], null],
    ['a blank name', [{ label: ' \u3000 ' }], 'Enter a field name.'],
    ['a blank name of an archived field', [{ label: '', archived: true }], null],
    ['two names differing in case', [{ label: 'A' }, { label: ' a ' }], 'The field name "a" is used more than once.'],
    ['a name shared with an archived field', [{ label: 'A', archived: true }, { label: 'a' }], null],
    ['a choice without choices', [{ fieldType: 'select', optionsText: ' \n\u3000\n' }], 'Enter at least one choice for "Asset".'],
    ['a choice with a default among the choices', [{ fieldType: 'select', optionsText: ' A \nB', defaultValue: 'A' }], null],
    ['a choice with a default no longer among them', [{ fieldType: 'select', optionsText: 'B', defaultValue: 'A' }], 'The default of "Asset" is not one of the choices.'],
    ['a choice without a default', [{ fieldType: 'select', optionsText: 'B', defaultValue: null }], null],
    ['a number with min above max', [{ fieldType: 'number', min: 10, max: 5 }], 'The minimum of "Asset" is greater than the maximum.'],
    ['a number with min and an emptied max', [{ fieldType: 'number', min: 3, max: '' }], null],
    ['a number with equal bounds', [{ fieldType: 'number', min: 5, max: 5 }], null],
    ['a number default that is no number', [{ fieldType: 'number', defaultValue: 'x' }], 'Enter a number for "Asset".'],
    ['a number default left empty', [{ fieldType: 'number', defaultValue: '' }], null],
    ['bounds before the default', [{ fieldType: 'number', min: 2, max: 1, defaultValue: 'x' }], 'The minimum of "Asset" is greater than the maximum.'],
    ['a max length of 0', [{ maxLength: 0 }], 'The max length of "Asset" must be between 1 and 2000.'],
    ['a max length of 2001', [{ fieldType: 'multilineText', maxLength: 2001 }], 'The max length of "Asset" must be between 1 and 2000.'],
    ['a max length of 2.5', [{ maxLength: 2.5 }], 'The max length of "Asset" must be between 1 and 2000.'],
    ['an emptied max length', [{ maxLength: '' }], null],
    ['a max length of 2000', [{ maxLength: 2000, defaultValue: 'x'.repeat(2000) }], null],
    ['a default longer than the max length', [{ maxLength: 3, defaultValue: 'abcd' }], 'The default of "Asset" is longer than its max length (3 characters).'],
    ['a default that fits once trimmed', [{ maxLength: 3, defaultValue: ' abc ' }], null],
    ['a long default without a max length', [{ defaultValue: 'x'.repeat(3000) }], null],
    ['a max length on a number field', [{ fieldType: 'number', maxLength: 0 }], null],
  ])('%s', (_case, fields, problem) => {
    expect(templateProblem(fields.map(field))).toBe(problem);
  });

  it('reports the first field with a problem, in list order', () => {
    const fields = [field({ label: 'One', fieldType: 'select' }), field({ label: '' })];
    expect(templateProblem(fields)).toBe('Enter at least one choice for "One".');
  });
});
