// Front-end failures go to the application log through write_frontend_log.
import type { App } from 'vue';
import { commands } from '../api/commands';
import { scrubSecrets, secretBlankingReplacer } from './scrub-secrets';

export type FrontendLogLevel = 'error';

// WebKit's stack text lists only the frames, so the name and message are
// put in front when the stack does not already carry them.
function errorText(error: Error): string {
  const heading = `${error.name}: ${error.message}`;
  const stack = typeof error.stack === 'string' ? error.stack.trim() : '';
  if (stack === '') return heading;
  return error.message === '' || stack.includes(error.message) ? stack : `${heading}\n${stack}`;
}

export function formatLogValue(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return errorText(value);
  try {
    const json = JSON.stringify(value, secretBlankingReplacer);
    if (json !== undefined) return json;
  } catch {
    // Circular or not representable: the plain text conversion follows.
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

// Returns at once, never throws, never writes to the console (which would
// forward again), and ignores a failed command.
export function sendFrontendLog(level: FrontendLogLevel, ...values: unknown[]): void {
  try {
    const message = scrubSecrets(values.map(formatLogValue).join(' '));
    commands.write_frontend_log({ level, message }).catch(() => {});
  } catch {
    // Logging must never become a failure of its own.
  }
}

// Routes the page's error reports to the log: console errors (the stores'
// bracketed reports among them), errors of the component framework,
// uncaught errors and unhandled rejections. Warnings are not forwarded.
// Answers a function that undoes it, for tests; the page keeps it for life.
export function forwardFrontendErrors(app: App, target: Window = window): () => void {
  const consoleError = console.error;
  console.error = (...values: unknown[]) => {
    consoleError.apply(console, values);
    sendFrontendLog('error', ...values);
  };

  app.config.errorHandler = (error, _instance, information) => {
    consoleError.call(console, error);
    sendFrontendLog('error', `Vue error (${information}):`, error);
  };

  const onError = (event: ErrorEvent) => sendFrontendLog('error', 'Uncaught error:', event.error ?? event.message);
  const onRejection = (event: PromiseRejectionEvent) =>
    sendFrontendLog('error', 'Unhandled promise rejection:', event.reason);
  target.addEventListener('error', onError);
  target.addEventListener('unhandledrejection', onRejection);

  return () => {
    console.error = consoleError;
    app.config.errorHandler = undefined;
    target.removeEventListener('error', onError);
    target.removeEventListener('unhandledrejection', onRejection);
  };
}
