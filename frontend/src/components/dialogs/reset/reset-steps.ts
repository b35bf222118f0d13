// The steps of the reset wizard as the dialog shows them: the number of each
// step and the state of the four badges and three connectors between them.
import type { ResetProgress } from '../../../api/reset-types';
import { translateFidoError } from '../../../errors/translate-fido-error';

// The steps the back end reports, and the introduction before them.
export type ResetStep = 'intro' | ResetProgress['step'];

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
