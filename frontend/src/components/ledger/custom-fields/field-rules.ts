// The small rules every custom-field value passes through: when it is empty,
// how long it is, how a typed number reads and how long a text may be.
import type { CustomFieldDef } from '../../../api/ledger-template-types';
import { customTextLimit } from '../../../api/limits';
import { trimWhiteSpace } from '../../../text/white-space';

// The back end refuses longer texts whatever the field says.
export const textLimit = customTextLimit;

// Decimal notation only, as the back end reads it: Number() would also take
// hexadecimal and binary forms that the back end refuses.
const decimalNumber = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

export function fieldMaxLength(field: Pick<CustomFieldDef, 'maxLength'>): number {
  return Math.min(field.maxLength ?? textLimit, textLimit);
}

// Code points, as the back end counts them: a character outside the Basic
// Multilingual Plane is one, not two.
export function countCharacters(value: unknown): number {
  return [...(value == null ? '' : String(value))].length;
}

export function isEmptyFieldValue(value: unknown): boolean {
  return value == null || (typeof value === 'string' && trimWhiteSpace(value) === '');
}

// A number as typed: a number stays itself, a text is trimmed and read in
// decimal notation; anything else is NaN.
export function readFieldNumber(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value !== 'string') return Number.NaN;
  const text = trimWhiteSpace(value);
  return decimalNumber.test(text) ? Number(text) : Number.NaN;
}
