// The message log of the registration simulator, played one message at a
// time: a flow is a queue of steps; a step that needs the user's verification
// waits for a practice PIN or fingerprint before it is logged. A new flow,
// a tab change or leaving the simulator stops the running one: its remaining
// steps and its completion are dropped.
import { onBeforeUnmount, reactive } from 'vue';

export const firstMessageDelayMs = 300;
export const messageIntervalMs = 900;
export const practicePinMin = 4;

export type LogActor = 'toKey' | 'key' | 'browser' | 'toService' | 'service';

export interface LogEntry {
  actor: LogActor;
  text: string;
  params?: Record<string, string | number>;
  value?: string;
  check?: boolean;
  error?: boolean;
}

export interface FlowStep {
  entry: LogEntry;
  needsVerification?: boolean;
  effect?: () => void;
}

export function useFlowRunner() {
  const state = reactive({ log: [] as LogEntry[], running: false, waiting: false, pin: '', pinError: false });
  let queue: FlowStep[] = [];
  let completion: (() => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let verified = false;

  function stop(): void {
    clearTimeout(timer);
    queue = [];
    completion = null;
    verified = false;
    Object.assign(state, { running: false, waiting: false, pin: '', pinError: false });
  }

  function advance(): void {
    const [step, ...rest] = queue;
    if (!step) {
      const done = completion;
      stop();
      done?.();
      return;
    }
    if (step.needsVerification && !verified) {
      state.waiting = true;
      return;
    }
    verified = false;
    queue = rest;
    step.effect?.();
    state.log.push(step.entry);
    timer = setTimeout(advance, messageIntervalMs);
  }

  onBeforeUnmount(stop);

  return {
    state,
    stop,
    run(steps: FlowStep[], onDone: () => void, keepLog = false): void {
      stop();
      if (!keepLog) state.log = [];
      queue = [...steps];
      completion = onDone;
      state.running = true;
      timer = setTimeout(advance, firstMessageDelayMs);
    },
    // A PIN is only checked for its length and then forgotten; the fingerprint always passes.
    verify(way: 'pin' | 'fingerprint'): void {
      if (!state.waiting) return;
      if (way === 'pin' && state.pin.length < practicePinMin) {
        state.pinError = true;
        return;
      }
      Object.assign(state, { pin: '', pinError: false, waiting: false });
      verified = true;
      advance();
    },
  };
}
