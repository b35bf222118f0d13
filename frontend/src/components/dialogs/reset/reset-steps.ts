// The steps of the reset wizard as the dialog shows them: the number of each
// step and the state of the four badges and three connectors between them.
import { translateFidoError } from '../../../errors/translate-fido-error';

export type ResetStep = 'intro' | 'waitingForUnplug' | 'waitingForInsert' | 'waitingForTouch' | 'success' | 'error';

// The steps the back end reports.
export type ReportedResetStep = Exclude<ResetStep, 'intro'>;

// The payload of reset-progress; `message` is the back end's Japanese text.
export interface ResetProgress {
  step: ReportedResetStep;
  message: string;
  targetDeviceName: string | null;
}

const numberOfStep: Readonly<Record<ResetStep, number>> = {
  intro: 0,
  waitingForUnplug: 1,
  waitingForInsert: 2,
  waitingForTouch: 3,
  success: 4,
  error: 0,
};

export function resetStepNumber(step: ResetStep): number {
  return numberOfStep[step];
}

export function isReportedResetStep(value: unknown): value is ReportedResetStep {
  return typeof value === 'string' && value !== 'intro' && Object.hasOwn(numberOfStep, value);
}

export type BadgeState = 'done' | 'current' | 'pending';

// Badges 1 to 3 are the unplug, insert and touch steps; badge 4 is the end,
// which is never "current": it is reached or not.
export function badgeState(badge: number, stepNumber: number): BadgeState {
  if (stepNumber > badge || (badge === 4 && stepNumber === 4)) return 'done';
  if (stepNumber === badge && badge < 4) return 'current';
  return 'pending';
}

// The connector after badge n is passed once the wizard is beyond that badge.
export function connectorPassed(afterBadge: number, stepNumber: number): boolean {
  return stepNumber > afterBadge;
}

export function showsStepIndicator(step: ResetStep): boolean {
  return step !== 'intro' && step !== 'error';
}

// The wizard's own texts say exactly what went wrong and are shown as they
// came; only the several-keys refusal has a message of the catalogue.
export function shownResetError(text: string): string {
  return text.includes('MULTIPLE_DEVICES:') ? translateFidoError(text) : text;
}
