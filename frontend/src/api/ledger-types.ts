// A ledger record as get_registered_keys answers it; the page reads the
// members named here and passes the record back unchanged.
export interface RegisteredKeyRecord {
  id: string;
  nickname: string;
  [member: string]: unknown;
}

export type { LedgerTemplate } from './ledger-template-types';
