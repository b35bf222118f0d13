// Moving, removing and restoring fields in the working list. Archived fields
// keep their places in the list: moving steps over them to the next active
// field, and a restored field comes back where it stood.
import type { EditableField } from './editable-field';

export type Direction = -1 | 1;

function neighbourIndex(fields: readonly EditableField[], index: number, direction: Direction): number {
  for (let at = index + direction; at >= 0 && at < fields.length; at += direction) {
    if (!fields[at]!.archived) return at;
  }
  return -1;
}

export function canMove(fields: readonly EditableField[], field: EditableField, direction: Direction): boolean {
  return neighbourIndex(fields, fields.indexOf(field), direction) >= 0;
}

export function moveField(fields: EditableField[], field: EditableField, direction: Direction): void {
  const index = fields.indexOf(field);
  const other = neighbourIndex(fields, index, direction);
  if (index < 0 || other < 0) return;
  fields.splice(index, 1, fields[other]!);
  fields.splice(other, 1, field);
}

// A field added in this session goes; a saved one is archived, so the values
// records hold under its id keep their column.
export function removeField(fields: EditableField[], field: EditableField): void {
  if (field.isNew) {
    const index = fields.indexOf(field);
    if (index >= 0) fields.splice(index, 1);
  } else {
    field.archived = true;
  }
}
