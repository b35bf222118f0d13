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

export type CustomFieldType = 'text' | 'multilineText' | 'number' | 'date' | 'select' | 'checkbox';

export interface CustomFieldDef {
  id: string;
  label: string;
  fieldType: CustomFieldType;
  required: boolean;
  defaultValue: unknown;
  options: string[];
  min: number | null;
  max: number | null;
  maxLength: number | null;
  // Removed from the template; the values already entered are kept.
  archived: boolean;
}

export interface LedgerTemplate {
  version: number;
  updatedAt?: string | null;
  fields: CustomFieldDef[];
}

// The words the CSV export writes for checkbox values and removed fields.
export interface CsvLabels {
  yes: string;
  no: string;
  archivedSuffix: string;
}
