// What the dashboard says about the key's model: its metadata entry, an
// invitation to download the model database, that the model is not in it,
// or nothing while the database's status is unknown.
import type { MdsLookupResult, MdsStatus } from '../../api/mds-types';

export type ModelMetadataState = 'entry' | 'download-hint' | 'not-listed' | 'unknown';

export function modelMetadataState(mds: MdsLookupResult | null, status: MdsStatus | null): ModelMetadataState {
  if (mds) return 'entry';
  if (!status) return 'unknown';
  return status.available ? 'not-listed' : 'download-hint';
}
