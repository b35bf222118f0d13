// The inventory lists the keys used most recently first.
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import { parseRecordTime } from './record-dates';

// A time that does not read as one sorts last, so it cannot scatter the
// order of the readable ones.
function instantOf(text: string): number {
  const instant = parseRecordTime(text);
  return Number.isNaN(instant) ? -Infinity : instant;
}

export function lastActivity(record: RegisteredKeyRecord): number {
  return instantOf(record.lastConnectedAt !== '' ? record.lastConnectedAt : record.registeredAt);
}

// Newest first; the sort is stable, so equal times keep ledger order.
export function sortByLastActivity(records: readonly RegisteredKeyRecord[]): RegisteredKeyRecord[] {
  const keyed = records.map((record) => ({ record, activity: lastActivity(record) }));
  keyed.sort((a, b) => (a.activity === b.activity ? 0 : a.activity > b.activity ? -1 : 1));
  return keyed.map(({ record }) => record);
}
