// The editor's working copy of a template field: the stored members, the
// choices as the one text the user edits, and whether the field was added in
// this session (only such a field may still change its type).
import type { CustomFieldDef, CustomFieldType, LedgerTemplate } from '../../../api/ledger-template-types';
import { trimWhiteSpace } from '../../../text/white-space';

// A number box bound with v-model.number holds a number, or the text it
// could not read (the empty text once the user clears it).
export type NumberBoxValue = number | string | null;

export interface EditableField extends Omit<CustomFieldDef, 'min' | 'max' | 'maxLength'> {
  min: NumberBoxValue;
  max: NumberBoxValue;
  maxLength: NumberBoxValue;
  optionsText: string;
  isNew: boolean;
}

export function isTextKind(fieldType: CustomFieldType): boolean {
  return fieldType === 'text' || fieldType === 'multilineText';
}

// A number box counts as filled in only when it holds a finite number.
export function filledNumber(value: NumberBoxValue): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

// One choice a line, trimmed, without blank lines or repeats, in the order typed.
export function parseOptions(optionsText: string): string[] {
  return [...new Set(optionsText.split('\n').map(trimWhiteSpace).filter((option) => option !== ''))];
}

// A field with nothing set but its identity.
export function newCustomField(id: string): CustomFieldDef {
  return {
    id,
    label: '',
    fieldType: 'text',
    required: false,
    defaultValue: null,
    options: [],
    min: null,
    max: null,
    maxLength: null,
    archived: false,
  };
}

export function newEditableField(id: string = crypto.randomUUID()): EditableField {
  return { ...newCustomField(id), isNew: true, optionsText: '' };
}

export function editableFieldsOf(template: LedgerTemplate): EditableField[] {
  return template.fields.map((field) => ({
    ...field,
    options: [...field.options],
    optionsText: field.options.join('\n'),
    isNew: false,
  }));
}

// A new type starts without the old type's default and bounds.
export function changeFieldType(field: EditableField, fieldType: CustomFieldType): void {
  Object.assign(field, {
    fieldType,
    defaultValue: fieldType === 'checkbox' ? false : null,
    min: null,
    max: null,
    maxLength: null,
  });
}
