// The stored metadata's summary as the model database dialog shows it.
import type { MdsStatus } from '../../../api/mds-types';

export interface MdsStatusRows {
  fetchedAt: string;
  dataNo: string;
  nextUpdate: string;
  entryCount: number;
}

const missing = '-';

// The download time in the web view's local date and time.
function localDateTime(value: unknown): string {
  if (typeof value !== 'string' || value === '') return missing;
  const moment = new Date(value);
  return Number.isNaN(moment.getTime()) ? value : moment.toLocaleString();
}

function shown(value: unknown): string {
  return value === null || value === undefined || value === '' ? missing : String(value);
}

// Null while nothing is stored.
export function mdsStatusRows(status: MdsStatus | null): MdsStatusRows | null {
  if (!status || status.available !== true) return null;
  return {
    fetchedAt: localDateTime(status.fetchedAt),
    dataNo: shown(status.no),
    nextUpdate: shown(status.nextUpdate),
    entryCount: typeof status.entryCount === 'number' ? status.entryCount : 0,
  };
}

export function legalHeaderOf(status: MdsStatus | null): string | null {
  return typeof status?.legalHeader === 'string' && status.legalHeader !== '' ? status.legalHeader : null;
}
