// The timers of a simulator's running animation, all cancelled together when
// the user acts or the simulator leaves, so that no late step arrives after
// it. A chain of steps schedules each step when the one before has fired.
import { onBeforeUnmount } from 'vue';

export interface TimedStep {
  after: number;
  run: () => void;
}

export function usePendingTimers() {
  const pending = new Set<ReturnType<typeof setTimeout>>();

  function cancelAll(): void {
    for (const timer of pending) clearTimeout(timer);
    pending.clear();
  }

  function schedule(after: number, run: () => void): void {
    const timer = setTimeout(() => {
      pending.delete(timer);
      run();
    }, after);
    pending.add(timer);
  }

  function chain(steps: readonly TimedStep[]): void {
    const [first, ...rest] = steps;
    if (!first) return;
    schedule(first.after, () => {
      first.run();
      chain(rest);
    });
  }

  onBeforeUnmount(cancelAll);
  return { schedule, chain, cancelAll };
}
