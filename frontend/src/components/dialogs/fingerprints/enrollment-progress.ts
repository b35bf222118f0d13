// What one enrolment shows while the key takes its samples: the phase, the
// progress and the guidance after each sample.
import type { BioEnrollProgress } from '../../../api/fingerprint-types';
import { bioSampleStatusText } from './sample-status-text';

// The phases the back end reports, and the failure the dialog adds.
export type EnrollPhase = BioEnrollProgress['phase'] | 'failed';

// Samples a key needs when its sensor does not say.
export const defaultSampleCount = 4;

// The longest name the dialog takes; a key that keeps shorter names gets the
// full one stored on this computer.
export const fingerprintNameLimit = 32;

export function enrollmentPercent(total: number, remaining: number): number {
  if (total <= 0) return 0;
  return Math.min(100, Math.round((Math.max(0, total - remaining) / total) * 100));
}

// Nothing for a good (or not yet taken) sample; otherwise our text for the
// key's status, or the back end's own message for a status we have none for.
export function enrollmentFeedback(sampleStatus: number, message: string): string {
  if (sampleStatus === 0) return '';
  return bioSampleStatusText(sampleStatus) || message;
}
