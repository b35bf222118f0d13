// The fingerprint records the fingerprint commands answer and the progress an
// enrolment reports. Template ids are lower-case hexadecimal texts.
export interface BioSensorInfo {
  fingerprintKind: 'touch' | 'swipe' | 'unknown';
  maxCaptureSamples: number;
  // 0 when the key stores no names.
  maxNameLength: number;
}

export interface FingerprintEntry {
  templateId: string;
  friendlyName: string;
}

export interface BioEnrollProgress {
  phase: 'waiting_touch' | 'lift_finger' | 'completed';
  remainingSamples: number;
  totalSamples: number;
  message: string;
  // 0 when good or not yet taken, 255 when taking the sample failed.
  sampleStatus: number;
  templateId: string | null;
}
