// The first thing that keeps the template from being saved, over the active
// fields in list order, in the UI language; null when it can be saved. The
// back end checks all of it again.
import { translate } from '../../../i18n';
import { trimWhiteSpace } from '../../../text/white-space';
import { countCharacters, isEmptyFieldValue, readFieldNumber, textLimit } from '../custom-fields/field-rules';
import { filledNumber, isTextKind, parseOptions, type EditableField } from './editable-field';

function problemOfNumberField(field: EditableField, label: string): string | null {
  const min = filledNumber(field.min);
  const max = filledNumber(field.max);
  if (min !== null && max !== null && min > max) return translate('ledgerTemplate.errors.minMax', { label });
  const defaultValue = field.defaultValue;
  if (!isEmptyFieldValue(defaultValue) && !Number.isFinite(readFieldNumber(defaultValue))) {
    return translate('ledgerTemplate.errors.number', { label });
  }
  return null;
}

function problemOfTextField(field: EditableField, label: string): string | null {
  const maxLength = filledNumber(field.maxLength);
  if (maxLength === null) return null;
  if (!Number.isInteger(maxLength) || maxLength < 1 || maxLength > textLimit) {
    return translate('ledgerTemplate.errors.maxLengthRange', { label, max: textLimit });
  }
  // Trimmed, as the back end stores it.
  const defaultLength = countCharacters(trimWhiteSpace(String(field.defaultValue ?? '')));
  return defaultLength > maxLength ? translate('ledgerTemplate.errors.defaultTooLong', { label, max: maxLength }) : null;
}

function problemOfSelectField(field: EditableField, label: string, options: string[]): string | null {
  if (options.length === 0) return translate('ledgerTemplate.errors.optionsRequired', { label });
  const defaultValue = field.defaultValue;
  if (isEmptyFieldValue(defaultValue) || options.includes(String(defaultValue))) return null;
  return translate('ledgerTemplate.errors.defaultNotInOptions', { label });
}

function problemOfKind(field: EditableField, label: string): string | null {
  if (field.fieldType === 'number') return problemOfNumberField(field, label);
  if (isTextKind(field.fieldType)) return problemOfTextField(field, label);
  if (field.fieldType === 'select') return problemOfSelectField(field, label, parseOptions(field.optionsText));
  return null;
}

export function templateProblem(fields: readonly EditableField[]): string | null {
  const labelsSoFar = new Set<string>();
  for (const field of fields) {
    if (field.archived) continue;
    const label = trimWhiteSpace(field.label);
    if (label === '') return translate('ledgerTemplate.errors.labelRequired');
    const folded = label.toLowerCase();
    if (labelsSoFar.has(folded)) return translate('ledgerTemplate.errors.labelDuplicate', { label });
    labelsSoFar.add(folded);
    const problem = problemOfKind(field, label);
    if (problem !== null) return problem;
  }
  return null;
}
