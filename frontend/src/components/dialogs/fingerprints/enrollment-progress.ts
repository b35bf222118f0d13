// What one enrolment shows while the key takes its samples: the phase, the
// progress and the guidance after each sample.
import { bioSampleStatusText } from './sample-status-text';

export type EnrollPhase = 'waiting_touch' | 'lift_finger' | 'completed' | 'failed';

// The payload of bio-enroll-progress; `message` is the back end's Japanese text.
export interface BioEnrollProgress {
  phase: Exclude<EnrollPhase, 'failed'>;
  remainingSamples: number;
  totalSamples: number;
  message: string;
  sampleStatus: number;
  templateId: string | null;
}

// Samples a key needs when its sensor does not say.
export const defaultSampleCount = 4;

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
