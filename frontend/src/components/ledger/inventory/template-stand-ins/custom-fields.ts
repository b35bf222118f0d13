// Stand-in for the template editor's custom-field helpers (see README.md).
import type { CustomFieldDef, LedgerTemplate } from '../../../../api/ledger-types';
import { translate } from '../../../../i18n';
import { trimWhiteSpace } from '../../../../text/white-space';

export type FieldValues = Record<string, unknown>;

const textLimit = 2000;

export function activeFields(template: LedgerTemplate | null | undefined): CustomFieldDef[] {
  return template ? template.fields.filter((field) => !field.archived) : [];
}

function emptyValueOf(field: CustomFieldDef): unknown {
  return field.fieldType === 'checkbox' ? false : '';
}

export function defaultFieldValues(template: LedgerTemplate): FieldValues {
  return Object.fromEntries(activeFields(template).map((field) => [field.id, field.defaultValue ?? emptyValueOf(field)]));
}

export function recordFieldValues(template: LedgerTemplate, values: FieldValues | undefined): FieldValues {
  return Object.fromEntries(activeFields(template).map((field) => [field.id, values?.[field.id] ?? emptyValueOf(field)]));
}

function isEmpty(value: unknown): boolean {
  return value === null || value === undefined || (typeof value === 'string' && trimWhiteSpace(value) === '');
}

function asNumber(value: unknown): number {
  return typeof value === 'number' ? value : Number(trimWhiteSpace(String(value)));
}

function problemOf(field: CustomFieldDef, value: unknown): string | null {
  const label = field.label;
  if (isEmpty(value)) return field.required ? translate('ledgerTemplate.errors.required', { label }) : null;
  if (field.fieldType === 'number') {
    const number = asNumber(value);
    if (!Number.isFinite(number)) return translate('ledgerTemplate.errors.number', { label });
    const outside = (field.min !== null && number < field.min) || (field.max !== null && number > field.max);
    return outside ? translate('ledgerTemplate.errors.range', { label, min: field.min ?? '', max: field.max ?? '' }) : null;
  }
  if (field.fieldType === 'text' || field.fieldType === 'multilineText') {
    const max = Math.min(field.maxLength ?? textLimit, textLimit);
    return [...trimWhiteSpace(String(value))].length > max ? translate('ledgerTemplate.errors.tooLong', { label, max }) : null;
  }
  if (field.fieldType === 'date' && !/^\d{4}-\d{2}-\d{2}$/.test(String(value))) return translate('ledgerTemplate.errors.date', { label });
  return null;
}

export function validateFieldValues(template: LedgerTemplate, values: FieldValues): string | null {
  for (const field of activeFields(template)) {
    const problem = problemOf(field, values[field.id]);
    if (problem !== null) return problem;
  }
  return null;
}

export function fieldValuesPayload(template: LedgerTemplate, values: FieldValues): FieldValues {
  const entries = activeFields(template)
    .filter((field) => !isEmpty(values[field.id]))
    .map((field) => {
      const value = values[field.id];
      if (field.fieldType === 'number') return [field.id, asNumber(value)];
      if (field.fieldType === 'checkbox') return [field.id, Boolean(value)];
      return [field.id, String(value)];
    });
  return Object.fromEntries(entries);
}

export function formatFieldValue(field: CustomFieldDef, value: unknown): string {
  if (value === null || value === undefined || value === '') return '';
  if (field.fieldType === 'checkbox') return translate(value === true ? 'ledgerTemplate.yes' : 'ledgerTemplate.no');
  return String(value);
}
