// The passkey records the passkey commands answer. Ids and hashes are
// lower-case hexadecimal texts; the credential id goes back in that form.
export interface PasskeyMetadata {
  existingResidentCredentialsCount: number;
  maxPossibleRemainingResidentCredentialsCount: number;
}

export interface PasskeyEntry {
  credentialId: string;
  rpId: string;
  rpName: string;
  userName: string;
  userDisplayName: string;
  userId: string;
  rpidHash: string;
}
