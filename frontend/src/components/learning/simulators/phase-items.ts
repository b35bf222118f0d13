// The two phases of the simulators that compare a genuine site with a
// look-alike one, as items of the step bar.
import type { StepBarItem } from './StepBar.vue';

export type SitePhase = 1 | 2;

export function phaseItems(labels: [string, string], activeLooks: [string, string]): StepBarItem[] {
  return labels.map((label, index) => ({ id: `phase-${index + 1}`, label, activeLook: activeLooks[index] ?? '' }));
}

export const phaseId = (phase: SitePhase): string => `phase-${phase}`;
export const phaseOf = (id: string): SitePhase => (id === 'phase-2' ? 2 : 1);
