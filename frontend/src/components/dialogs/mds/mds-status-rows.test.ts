import { describe, expect, it } from 'vitest';
import { legalHeaderOf, mdsStatusRows } from './mds-status-rows';

describe('model database rows', () => {
  const stored = { available: true, no: 81, nextUpdate: '2026-12-01', fetchedAt: '2026-11-02T09:30:00.000+00:00', entryCount: 204 };
  const cases: { name: string; status: Record<string, unknown> | null; rows: Record<string, unknown> | null }[] = [
    { name: 'no status read yet', status: null, rows: null },
    { name: 'nothing stored', status: { ...stored, available: false }, rows: null },
    {
      name: 'stored data',
      status: stored,
      rows: { fetchedAt: new Date(stored.fetchedAt).toLocaleString(), dataNo: '81', nextUpdate: '2026-12-01', entryCount: 204 },
    },
    {
      name: 'empty times and number shown as a dash',
      status: { ...stored, fetchedAt: '', nextUpdate: '', no: null },
      rows: { fetchedAt: '-', dataNo: '-', nextUpdate: '-', entryCount: 204 },
    },
    {
      name: 'a time the web view cannot read shown as written',
      status: { ...stored, fetchedAt: 'yesterday' },
      rows: { fetchedAt: 'yesterday', dataNo: '81', nextUpdate: '2026-12-01', entryCount: 204 },
    },
  ];
  it.each(cases)('$name', ({ status, rows }) => {
    expect(mdsStatusRows(status as Parameters<typeof mdsStatusRows>[0])).toEqual(rows);
  });

  it.each([
    ['a text', 'Retrieval and use of this BLOB', 'Retrieval and use of this BLOB'],
    ['an empty text', '', null],
    ['none', null, null],
  ])('takes the legal header: %s', (_, legalHeader, shown) => {
    expect(legalHeaderOf({ available: true, legalHeader })).toBe(shown);
  });
});
