// Records of the metadata commands as far as the page reads them; the
// pipeline passes the rest on unchanged.
export interface MdsStatus {
  available: boolean;
  [member: string]: unknown;
}

export interface MdsUpdateResult {
  status: MdsStatus;
  updated: boolean;
}

// The model's entry in the metadata, read by the key screens.
export type MdsLookupResult = Record<string, unknown>;
