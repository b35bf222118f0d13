// Fetches, once the page has painted its first frame and is idle, the code a
// click may ask for that is split off the page's first script: the deferred
// texts, the frame's dialogs and the other tabs' screens. A click then finds
// it in the module cache rather than waiting for a fetch, which on a busy
// machine can take seconds.
import { loadDeferredTexts } from '../i18n';
import { dialogLoaders } from '../components/dialogs/dialog-loaders';
import { laterScreenLoaders } from '../components/frame/screen-loaders';
import { sendFrontendLog } from '../log/frontend-log';

export interface LaterChunk {
  name: string;
  load: () => Promise<unknown>;
}

// In the order fetched: the texts every dialog and screen waits for, the
// dialogs (the selected key's first, as their list has them), then the screens.
export const laterChunks: readonly LaterChunk[] = [
  { name: 'deferred texts', load: loadDeferredTexts },
  ...Object.entries(dialogLoaders).map(([id, load]) => ({ name: `dialog ${id}`, load })),
  ...Object.entries(laterScreenLoaders).map(([tab, load]) => ({ name: `screen ${tab}`, load })),
];

// The few window calls the wait below needs, so that a test can drive them.
export interface PaintClock {
  requestAnimationFrame(callback: () => void): unknown;
  setTimeout(callback: () => void, delay?: number): unknown;
  requestIdleCallback?: (callback: () => void, options?: { timeout: number }) => unknown;
}

// A busy page may not go idle for long; past this the fetch starts anyway, so
// that a dialog opened a second after start-up still finds its code in.
const idleWaitLimitMs = 500;

// A frame's callbacks run before its paint, so the second frame's run after
// the first frame is on screen. WebKitGTK offers idle callbacks only behind a
// setting, so without them the next task stands in for the idle moment.
export function afterFirstPaintAndIdle(clock: PaintClock = window): Promise<void> {
  return new Promise((resolve) => {
    clock.requestAnimationFrame(() => {
      clock.requestAnimationFrame(() => {
        if (typeof clock.requestIdleCallback === 'function') clock.requestIdleCallback(() => resolve(), { timeout: idleWaitLimitMs });
        else clock.setTimeout(() => resolve(), 0);
      });
    });
  });
}

// One chunk at a time, so that the one a click most likely wants is in first
// and the fetches never crowd the page all at once. A failure is logged and
// passed over: the dialog or screen asks for its code again when opened.
export async function preloadLaterChunks(
  chunks: readonly LaterChunk[] = laterChunks,
  painted: Promise<void> = afterFirstPaintAndIdle(),
): Promise<void> {
  await painted;
  for (const chunk of chunks) {
    try {
      await chunk.load();
    } catch (failure) {
      sendFrontendLog('error', `[Preload] Failed to fetch the ${chunk.name} ahead of use:`, failure);
    }
  }
}
