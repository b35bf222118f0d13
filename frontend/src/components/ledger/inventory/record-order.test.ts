import { describe, expect, it } from 'vitest';
import { recordWith } from '../../../test-support/ledger-fixtures';
import { sortByLastActivity } from './record-order';

const at = (id: string, lastConnectedAt: string, registeredAt = '2020-01-01T00:00:00+00:00') => recordWith({ id, lastConnectedAt, registeredAt });

describe('inventory order', () => {
  it.each([
    ['newest last connection first', [at('a', '2026-01-01T00:00:00+00:00'), at('b', '2026-03-01T00:00:00+00:00')], ['b', 'a']],
    [
      'registration time when never connected',
      [at('a', '2026-01-01T00:00:00+00:00'), at('b', '', '2026-02-01T00:00:00+00:00'), at('c', '', '2025-12-01T00:00:00+00:00')],
      ['b', 'a', 'c'],
    ],
    ['instants, not texts, across offsets', [at('a', '2026-01-01T10:00:00+09:00'), at('b', '2026-01-01T02:00:00+00:00')], ['b', 'a']],
    [
      'the back end nine fraction digits',
      [at('a', '2026-01-01T00:00:00.000000001+00:00'), at('b', '2026-01-01T00:00:00.120000000+00:00')],
      ['b', 'a'],
    ],
    ['equal times in ledger order', [at('a', '2026-01-01T00:00:00+00:00'), at('b', '2026-01-01T00:00:00.000+00:00'), at('c', '2026-01-01T00:00:00Z')], ['a', 'b', 'c']],
    ['unreadable times last, in ledger order', [at('x', 'soon'), at('a', '2026-01-01T00:00:00+00:00'), at('y', '', '')], ['a', 'x', 'y']],
  ])('%s', (_, records, ids) => {
    expect(sortByLastActivity(records).map((record) => record.id)).toEqual(ids);
  });

  it('leaves the ledger itself in ledger order', () => {
    const records = [at('a', '2026-01-01T00:00:00+00:00'), at('b', '2026-03-01T00:00:00+00:00')];
    sortByLastActivity(records);
    expect(records.map((record) => record.id)).toEqual(['a', 'b']);
  });
});
