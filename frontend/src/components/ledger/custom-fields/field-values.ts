// What the record forms do with custom-field values: which fields they show,
// what a new or an existing record starts with, what they send and how a
// stored value reads on screen.
import type { CustomFieldDef, CustomFieldValues, LedgerTemplate } from '../../../api/ledger-template-types';
import { translate } from '../../../i18n';
import { trimWhiteSpace } from '../../../text/white-space';
import { isEmptyFieldValue, readFieldNumber } from './field-rules';

export function activeFields(template: LedgerTemplate | null | undefined): CustomFieldDef[] {
  return template ? template.fields.filter((field) => !field.archived) : [];
}

function blankValueOf(field: CustomFieldDef): unknown {
  return field.fieldType === 'checkbox' ? false : '';
}

function valuesOfActiveFields(template: LedgerTemplate, valueOf: (field: CustomFieldDef) => unknown): CustomFieldValues {
  return Object.fromEntries(activeFields(template).map((field) => [field.id, valueOf(field) ?? blankValueOf(field)]));
}

export function defaultFieldValues(template: LedgerTemplate): CustomFieldValues {
  return valuesOfActiveFields(template, (field) => field.defaultValue);
}

export function recordFieldValues(template: LedgerTemplate, recordValues: CustomFieldValues | null | undefined): CustomFieldValues {
  return valuesOfActiveFields(template, (field) => recordValues?.[field.id]);
}

function payloadValue(field: CustomFieldDef, value: unknown): unknown {
  if (field.fieldType === 'checkbox') return value === true;
  if (field.fieldType !== 'number') return String(value);
  const number = readFieldNumber(value);
  // A text that is no number goes as typed, so that the back end refuses it
  // instead of reading the null that JSON makes of NaN as "no value".
  return Number.isFinite(number) ? number : trimWhiteSpace(String(value));
}

// The customFields argument of the registration and edit commands: the
// active fields that hold a value, archived ones and empty ones left out.
export function fieldValuesPayload(template: LedgerTemplate, values: CustomFieldValues): CustomFieldValues {
  const payload: CustomFieldValues = {};
  for (const field of activeFields(template)) {
    const value = values[field.id];
    if (!isEmptyFieldValue(value)) payload[field.id] = payloadValue(field, value);
  }
  return payload;
}

export function formatFieldValue(field: Pick<CustomFieldDef, 'fieldType'>, value: unknown): string {
  if (value == null || value === '') return '';
  if (field.fieldType === 'checkbox') return translate(value === true ? 'ledgerTemplate.yes' : 'ledgerTemplate.no');
  return String(value);
}
