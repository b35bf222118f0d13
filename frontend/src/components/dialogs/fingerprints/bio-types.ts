// The records the fingerprint commands answer.
export interface BioSensorInfo {
  fingerprintKind: 'touch' | 'swipe' | 'unknown';
  maxCaptureSamples: number;
  // 0 when the key keeps no names.
  maxNameLength: number;
}

export interface FingerprintEntry {
  // Lower-case hexadecimal.
  templateId: string;
  friendlyName: string;
}
