// The ledger's records and template as the back end answers them.

// One ledger record. The back end reads keys.json strictly, so every member
// but the last two is always present; the page passes a record back unchanged.
export interface RegisteredKeyRecord {
  id: string;
  credentialId: string;
  // "u2f" for a key handle made over U2F; anything else is a FIDO2 anchor.
  protocol: string;
  rpId: string;
  nickname: string;
  colorTag: string;
  memo: string;
  tags: string[];
  productName: string;
  aaguid: string;
  registeredAt: string;
  lastConnectedAt: string;
  updatedAt?: string;
  customFields?: Record<string, unknown>;
}

export interface RegisterKeyResult {
  record: RegisteredKeyRecord;
  // True when the key already carried an anchor of the ledger and `record` is
  // the existing record.
  isAlreadyRegistered: boolean;
}

export type { CustomFieldDef, CustomFieldType, LedgerTemplate } from './ledger-template-types';

// The words the CSV export writes for checkbox values and removed fields.
export interface CsvLabels {
  yes: string;
  no: string;
  archivedSuffix: string;
}
