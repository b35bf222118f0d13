// The tool screens ask the back end on every edit and show only the answer to
// the latest input: an older answer that arrives later is dropped.
export interface LatestAnswer {
  // Runs the request; `apply` sees its outcome only if no later request began.
  run<T>(request: () => Promise<T>, apply: (outcome: { ok: true; value: T } | { ok: false; error: unknown }) => void): Promise<void>;
  // Drops whatever answer is still on its way (the input was cleared).
  forget(): void;
}

export function latestAnswer(): LatestAnswer {
  let generation = 0;
  return {
    async run(request, apply) {
      const mine = ++generation;
      try {
        const value = await request();
        if (mine === generation) apply({ ok: true, value });
      } catch (error) {
        if (mine === generation) apply({ ok: false, error });
      }
    },
    forget() {
      generation += 1;
    },
  };
}

// A failure's text as the back end wrote it.
export function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
