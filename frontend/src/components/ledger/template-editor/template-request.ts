// The template the editor sends to be saved, and how a refused save reads.
import type { CustomFieldDef, LedgerTemplate } from '../../../api/ledger-template-types';
import { trimWhiteSpace } from '../../../text/white-space';
import { isEmptyFieldValue, readFieldNumber } from '../custom-fields/field-rules';
import { filledNumber, isTextKind, parseOptions, type EditableField } from './editable-field';

const templateInvalidCode = 'TEMPLATE_INVALID:';

function defaultToSend(field: EditableField): unknown {
  const value = field.defaultValue;
  if (field.fieldType === 'checkbox') return value === true ? true : null;
  if (isEmptyFieldValue(value)) return null;
  return field.fieldType === 'number' ? readFieldNumber(value) : String(value);
}

function fieldToSend(field: EditableField): CustomFieldDef {
  const isNumber = field.fieldType === 'number';
  return {
    id: field.id,
    label: trimWhiteSpace(field.label),
    fieldType: field.fieldType,
    required: field.required,
    defaultValue: defaultToSend(field),
    options: field.fieldType === 'select' ? parseOptions(field.optionsText) : [],
    min: isNumber ? filledNumber(field.min) : null,
    max: isNumber ? filledNumber(field.max) : null,
    maxLength: isTextKind(field.fieldType) ? filledNumber(field.maxLength) : null,
    archived: field.archived,
  };
}

// Every field goes, archived ones too: one the request leaves out the back
// end would archive by itself, but one restored here must come back active.
export function templateRequest(current: LedgerTemplate, fields: readonly EditableField[]): LedgerTemplate {
  return { version: current.version, updatedAt: current.updatedAt ?? null, fields: fields.map(fieldToSend) };
}

// The back end's own Japanese message, without its code: the message names
// the field, which no catalogue text could.
export function saveFailureText(failure: unknown): string {
  const text = typeof failure === 'string' ? failure : failure instanceof Error ? failure.message : String(failure);
  const lineEnd = text.indexOf('\n');
  const firstLine = lineEnd < 0 ? text : text.slice(0, lineEnd);
  const codeAt = firstLine.lastIndexOf(templateInvalidCode);
  if (codeAt < 0) return text;
  return text.slice(codeAt + templateInvalidCode.length).replace(/^\s+/, '');
}
