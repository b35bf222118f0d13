// What the backup commands answer.

// What a backup file's envelope says, read without any secret.
export interface BackupFileInfo {
  format: string;
  version: number;
  createdAt: string;
  // "password" or "hmac-secret" as the file holds it; any other word is read
  // as a password backup by the page and refused by the back end.
  encryptionMethod: string;
  productName: string | null;
  aaguid: string | null;
  hasCredentialId: boolean;
}

export interface BackupImportSummary {
  importedKeysCount: number;
  addedKeysCount: number;
  updatedKeysCount: number;
  keptNewerKeysCount: number;
  importedFingerprintsCount: number;
  // Custom fields of the backup's template that the template editor would refuse, so the
  // merge did not take them.
  leftOutTemplateFields: { id: string; label: string }[];
}
