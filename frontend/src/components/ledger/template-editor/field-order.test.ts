import { describe, expect, it } from 'vitest';
import { newEditableField, type EditableField } from './editable-field';
import { canMove, moveField, removeField, type Direction } from './field-order';

// A list written as ids, an archived field in brackets: 'a [b] c'.
function listOf(written: string): EditableField[] {
  return written.split(' ').map((word) => {
    const archived = word.startsWith('[');
    return { ...newEditableField(word.replace(/[[\]]/g, '')), archived, isNew: false };
  });
}

const written = (fields: EditableField[]) => fields.map((field) => (field.archived ? `[${field.id}]` : field.id)).join(' ');
const named = (fields: EditableField[], id: string) => fields.find((field) => field.id === id)!;

describe('the order of the fields', () => {
  it.each<[string, string, Direction, string]>([
    ['a b c', 'a', 1, 'b a c'],
    ['a b c', 'c', -1, 'a c b'],
    ['a [b] c', 'a', 1, 'c [b] a'],
    ['a [b] [c] d', 'd', -1, 'd [b] [c] a'],
    ['a b', 'a', -1, 'a b'],
    ['a [b]', 'a', 1, 'a [b]'],
  ])('in %j, moving %s by %i gives %j', (list, id, direction, after) => {
    const fields = listOf(list);
    moveField(fields, named(fields, id), direction);
    expect(written(fields)).toBe(after);
  });

  it.each<[string, string, boolean, boolean]>([
    ['a b c', 'a', false, true],
    ['a b c', 'b', true, true],
    ['a [b]', 'a', false, false],
    ['[a] b [c] d', 'b', false, true],
  ])('in %j, %s can move up: %j, down: %j', (list, id, up, down) => {
    const fields = listOf(list);
    expect([canMove(fields, named(fields, id), -1), canMove(fields, named(fields, id), 1)]).toEqual([up, down]);
  });

  it('drops a field added in this session and archives a saved one in its place', () => {
    const fields = listOf('a b c');
    named(fields, 'b').isNew = true;
    removeField(fields, named(fields, 'b'));
    removeField(fields, named(fields, 'a'));
    expect(written(fields)).toBe('[a] c');
  });
});
