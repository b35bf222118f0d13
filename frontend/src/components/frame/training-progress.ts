// What the header's training medal shows, taken from the training course's
// progress.
import type { useLearningStore } from '../../stores/learning';

export interface TrainingProgress {
  done: number;
  total: number;
  completedAt: string | null; // ISO 8601, when every lesson was completed
}

export function trainingProgressOf(store: ReturnType<typeof useLearningStore>): TrainingProgress {
  return { done: store.doneCount, total: store.total, completedAt: store.completedAt };
}

export function isTrainingComplete(progress: TrainingProgress): boolean {
  return progress.total > 0 && progress.done >= progress.total;
}

// Whole percent; 0 when there are no lessons.
export function trainingPercent(progress: TrainingProgress): number {
  if (progress.total <= 0) return 0;
  return Math.round((Math.min(progress.done, progress.total) / progress.total) * 100);
}

// A long date in the current language: "2026年10月13日" or "October 13, 2026".
export function longDate(isoTime: string, language: string): string {
  const date = new Date(isoTime);
  if (Number.isNaN(date.getTime())) return '';
  return new Intl.DateTimeFormat(language === 'ja' ? 'ja-JP' : 'en-US', { year: 'numeric', month: 'long', day: 'numeric' }).format(date);
}
