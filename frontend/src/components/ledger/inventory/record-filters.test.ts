import { describe, expect, it } from 'vitest';
import { recordWith } from '../../../test-support/ledger-fixtures';
import { colorsInUse, emptyFilter, isFilterActive, matchesFilter, tagsInUse, toggled, type InventoryFilter } from './record-filters';

const record = recordWith({
  id: 'r',
  nickname: 'Desk Key',
  memo: 'Kept in Cabinet 3',
  productName: 'YubiKey 5 NFC',
  colorTag: '#3B82F6',
  tags: ['Office', '本社'],
  customFields: { asset: 'A-42' },
});
const filter = (part: Partial<InventoryFilter>): InventoryFilter => ({ ...emptyFilter(), ...part });

describe('inventory filters', () => {
  it.each<[string, Partial<InventoryFilter>, boolean]>([
    ['no filter', {}, true],
    ['the nickname in another case', { text: 'desk' }, true],
    ['the memo', { text: 'CABINET' }, true],
    ['the model', { text: 'yubikey 5' }, true],
    ['a tag', { text: 'offi' }, true],
    ['a Japanese tag with ideographic spaces around', { text: '\u3000本社 ' }, true],
    ['blank search text', { text: ' \u3000 ' }, true],
    ['a custom-field value', { text: 'A-42' }, false],
    ['another text', { text: 'spare' }, false],
    ['its colour', { color: '#3B82F6' }, true],
    ['its colour in another case', { color: '#3b82f6' }, false],
    ['its tag', { tag: 'Office' }, true],
    ['its tag in another case', { tag: 'office' }, false],
    ['colour, tag and text together', { color: '#3B82F6', tag: '本社', text: 'desk' }, true],
    ['all but one of them', { color: '#3B82F6', tag: '本社', text: 'spare' }, false],
  ])('a record is shown for %s: %s', (_, part, shown) => {
    expect(matchesFilter(record, filter(part))).toBe(shown);
  });

  it.each<[Partial<InventoryFilter>, boolean]>([
    [{}, false],
    [{ text: ' \u3000' }, false],
    [{ text: 'a' }, true],
    [{ color: '#10B981' }, true],
    [{ tag: 'x' }, true],
  ])('%j is an active filter: %s', (part, active) => {
    expect(isFilterActive(filter(part))).toBe(active);
  });

  it('offers the palette colours in use in palette order, then the others in ledger order', () => {
    const colours = ['#EF4444', 'red', '#10B981', '', '#123456', '#EF4444', 'red'].map((colorTag, index) => recordWith({ id: `${index}`, colorTag }));
    expect(colorsInUse(colours)).toEqual(['#10B981', '#EF4444', 'red', '#123456']);
  });

  it('offers each tag once, trimmed, blank ones left out, in code-unit order', () => {
    const tagged = [recordWith({ id: 'a', tags: [' b ', 'a', '', 'Z'] }), recordWith({ id: 'b', tags: ['b', '\u3000', 'é', 'ä'] })];
    expect(tagsInUse(tagged)).toEqual(['Z', 'a', 'b', 'ä', 'é']);
  });

  it.each([
    [null, 'x', 'x'],
    ['x', 'x', null],
    ['x', 'y', 'y'],
  ])('choosing %s then %s leaves %s', (current, chosen, left) => {
    expect(toggled(current, chosen)).toBe(left);
  });
});
