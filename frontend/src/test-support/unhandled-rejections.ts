// Takes the process's unhandled rejections away from the test runner, which
// would fail the run on them, and collects them until stopped.
export function collectUnhandledRejections() {
  const reasons: unknown[] = [];
  const runnerListeners = process.listeners('unhandledRejection');
  const collect = (reason: unknown) => reasons.push(reason);
  process.removeAllListeners('unhandledRejection');
  process.on('unhandledRejection', collect);

  function stop(): void {
    process.off('unhandledRejection', collect);
    runnerListeners.forEach((listener) => process.on('unhandledRejection', listener));
  }

  return { reasons, stop };
}
