// The origin-binding simulator's timeline: a FIDO2 sign-in on the genuine
// site that waits for the user's touch, and the same attempt on a look-alike
// site that the browser stops before anything reaches the key.
import { reactive } from 'vue';
import { usePendingTimers, type TimedStep } from './pending-timers';
import type { SitePhase } from './phase-items';

export type DomainStatus = 'idle' | 'inProgress' | 'waitingTouch' | 'verifying' | 'result';

export function useFidoDomainFlow() {
  const flow = reactive({ phase: 1 as SitePhase, status: 'idle' as DomainStatus, step: 0 });
  const timers = usePendingTimers();

  const reach = (step: number, status?: DomainStatus): (() => void) => () => {
    flow.step = step;
    if (status) flow.status = status;
  };

  const genuineStart: TimedStep[] = [
    { after: 1000, run: reach(2) },
    { after: 1000, run: reach(3, 'waitingTouch') },
  ];
  const afterTouch: TimedStep[] = [
    { after: 750, run: reach(4) },
    { after: 1000, run: reach(5) },
    { after: 1100, run: reach(6, 'result') },
  ];
  const lookAlikeStart: TimedStep[] = [
    { after: 1000, run: reach(2) },
    { after: 1200, run: reach(3) },
    { after: 1000, run: reach(4, 'result') },
  ];

  return {
    flow,
    startOver(phase: SitePhase): void {
      timers.cancelAll();
      Object.assign(flow, { phase, status: 'idle', step: 0 });
    },
    start(): void {
      if (flow.status !== 'idle') return;
      timers.cancelAll();
      Object.assign(flow, { status: 'inProgress', step: 1 });
      timers.chain(flow.phase === 1 ? genuineStart : lookAlikeStart);
    },
    touch(): void {
      if (flow.phase !== 1 || flow.status !== 'waitingTouch') return;
      timers.cancelAll();
      flow.status = 'verifying';
      timers.chain(afterTouch);
    },
  };
}

export function rowState(row: number, step: number): 'pending' | 'active' | 'done' {
  if (step < row) return 'pending';
  return step === row ? 'active' : 'done';
}

// An actor of the genuine sign-in, by the steps at which it acts and has acted.
export function actorState(step: number, pulsingAt: readonly number[], litAt: (step: number) => boolean): 'off' | 'pulse' | 'lit' {
  if (pulsingAt.includes(step)) return 'pulse';
  return litAt(step) ? 'lit' : 'off';
}
