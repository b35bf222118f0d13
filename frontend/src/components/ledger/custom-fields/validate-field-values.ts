// The check a record form runs before it sends custom-field values: the
// first problem of the active fields, in template order, as a catalogue
// message drawn in the language shown when it is drawn.
// The back end checks again; this only spares the round trip.
import type { CustomFieldDef, CustomFieldValues, LedgerTemplate } from '../../../api/ledger-template-types';
import { catalogueText, type CatalogueMessage } from '../../../alerts/alert-text';
import { trimWhiteSpace } from '../../../text/white-space';
import { countCharacters, fieldMaxLength, isEmptyFieldValue, readFieldNumber } from './field-rules';
import { activeFields } from './field-values';

// Stricter than the back end, which also takes one-digit months and days.
const datePattern = /^\d{4}-\d{2}-\d{2}$/;

function problemOfNumber(field: CustomFieldDef, value: unknown): CatalogueMessage | null {
  const number = readFieldNumber(value);
  if (!Number.isFinite(number)) return catalogueText('ledgerTemplate.errors.number', { label: field.label });
  const belowMin = field.min != null && number < field.min;
  const aboveMax = field.max != null && number > field.max;
  if (belowMin || aboveMax) return catalogueText('ledgerTemplate.errors.range', { label: field.label, min: field.min, max: field.max });
  return null;
}

function problemOf(field: CustomFieldDef, value: unknown): CatalogueMessage | null {
  if (isEmptyFieldValue(value)) return field.required ? catalogueText('ledgerTemplate.errors.required', { label: field.label }) : null;
  switch (field.fieldType) {
    case 'number':
      return problemOfNumber(field, value);
    case 'text':
    case 'multilineText': {
      const limit = fieldMaxLength(field);
      const tooLong = countCharacters(trimWhiteSpace(String(value))) > limit;
      return tooLong ? catalogueText('ledgerTemplate.errors.tooLong', { label: field.label, max: limit }) : null;
    }
    case 'date':
      return datePattern.test(String(value)) ? null : catalogueText('ledgerTemplate.errors.date', { label: field.label });
    default:
      return null;
  }
}

export function validateFieldValues(template: LedgerTemplate, values: CustomFieldValues): CatalogueMessage | null {
  for (const field of activeFields(template)) {
    const problem = problemOf(field, values[field.id]);
    if (problem !== null) return problem;
  }
  return null;
}
