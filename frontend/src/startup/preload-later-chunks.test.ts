import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { afterFirstPaintAndIdle, laterChunks, preloadLaterChunks, type LaterChunk, type PaintClock } from './preload-later-chunks';
import { loadDeferredTexts } from '../i18n';
import { dialogLoaders } from '../components/dialogs/dialog-loaders';
import { laterScreenLoaders } from '../components/frame/screen-loaders';
import { keyDialogIds } from '../stores/frameDialogs';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';

// A window whose frames, idle moments and timers run only when the test says.
function steppedClock({ idleCallbacks }: { idleCallbacks: boolean }) {
  const frames: (() => void)[] = [];
  const idle: { callback: () => void; timeout: number | undefined }[] = [];
  const timers: { callback: () => void; delay: number | undefined }[] = [];
  const clock: PaintClock = {
    requestAnimationFrame: (callback) => frames.push(callback),
    setTimeout: (callback, delay) => timers.push({ callback, delay }),
    ...(idleCallbacks ? { requestIdleCallback: (callback: () => void, options?: { timeout: number }) => idle.push({ callback, timeout: options?.timeout }) } : {}),
  };
  function take<T>(queue: T[]): T[] {
    return queue.splice(0);
  }
  return {
    clock,
    pending: () => ({ frames: frames.length, idle: idle.length, timers: timers.length }),
    idleTimeouts: () => idle.map((entry) => entry.timeout),
    timerDelays: () => timers.map((entry) => entry.delay),
    paintFrame: () => take(frames).forEach((callback) => callback()),
    goIdle: () => take(idle).forEach((entry) => entry.callback()),
    runTimers: () => take(timers).forEach((entry) => entry.callback()),
  };
}

function chunk(name: string, load: () => Promise<unknown> = () => Promise.resolve({ default: {} })) {
  return { name, load: vi.fn(load) } satisfies LaterChunk;
}

describe('preloading the split-off code', () => {
  let backEnd: FakeBackEnd;

  beforeEach(() => {
    backEnd = installFakeBackEnd().handle('write_frontend_log', () => null);
  });
  afterEach(restoreWebViewTransport);

  function logLines(): unknown[] {
    return backEnd.calls.filter((call) => call.cmd === 'write_frontend_log').map((call) => call.args);
  }

  it('asks for nothing before the first paint, then for every chunk once, in order', async () => {
    const stepped = steppedClock({ idleCallbacks: true });
    const order: string[] = [];
    const chunks = ['texts', 'pin', 'passkeys', 'inventory'].map((name) => chunk(name, async () => void order.push(name)));

    const done = preloadLaterChunks(chunks, afterFirstPaintAndIdle(stepped.clock));
    await flushPromises();
    stepped.paintFrame(); // the first frame's callback, before its paint
    await flushPromises();
    stepped.paintFrame(); // after the first paint: now waits for an idle moment
    await flushPromises();
    expect(stepped.pending()).toEqual({ frames: 0, idle: 1, timers: 0 });
    chunks.forEach((entry) => expect(entry.load).not.toHaveBeenCalled());

    stepped.goIdle();
    await done;
    chunks.forEach((entry) => expect(entry.load).toHaveBeenCalledTimes(1));
    expect(order).toEqual(['texts', 'pin', 'passkeys', 'inventory']);
    expect(logLines()).toEqual([]);
  });

  it('starts each chunk once the one before it is in, not all at once', async () => {
    let finishFirst: () => void = () => {};
    const first = chunk('first', () => new Promise<void>((resolve) => (finishFirst = resolve)));
    const second = chunk('second');

    const done = preloadLaterChunks([first, second], Promise.resolve());
    await flushPromises();
    expect(first.load).toHaveBeenCalledTimes(1);
    expect(second.load).not.toHaveBeenCalled();
    finishFirst();
    await done;
    expect(second.load).toHaveBeenCalledTimes(1);
  });

  it('logs a failed chunk and goes on with the others', async () => {
    const failure = new Error('chunk fetch failed');
    const chunks = [
      chunk('dialog pin'),
      chunk('dialog passkeys', () => Promise.reject(failure)),
      chunk('dialog options', () => {
        throw new TypeError('not a function');
      }),
      chunk('screen inventory'),
    ];

    await expect(preloadLaterChunks(chunks, Promise.resolve())).resolves.toBeUndefined();
    await flushPromises();
    chunks.forEach((entry) => expect(entry.load).toHaveBeenCalledTimes(1));
    expect(logLines()).toEqual([
      { level: 'error', message: expect.stringMatching(/^\[Preload\] Failed to fetch the dialog passkeys ahead of use: .*chunk fetch failed/s) },
      { level: 'error', message: expect.stringMatching(/^\[Preload\] Failed to fetch the dialog options ahead of use: .*not a function/s) },
    ]);
  });

  it('waits for two frames and an idle moment, no longer than half a second', async () => {
    const stepped = steppedClock({ idleCallbacks: true });
    const reached = vi.fn();
    void afterFirstPaintAndIdle(stepped.clock).then(reached);
    expect(stepped.pending()).toEqual({ frames: 1, idle: 0, timers: 0 });
    stepped.paintFrame();
    expect(stepped.pending()).toEqual({ frames: 1, idle: 0, timers: 0 });
    stepped.paintFrame();
    expect(stepped.pending()).toEqual({ frames: 0, idle: 1, timers: 0 });
    expect(stepped.idleTimeouts()).toEqual([500]);
    await flushPromises();
    expect(reached).not.toHaveBeenCalled();
    stepped.goIdle();
    await flushPromises();
    expect(reached).toHaveBeenCalledTimes(1);
  });

  it('without idle callbacks waits for two frames and then the next task', async () => {
    const stepped = steppedClock({ idleCallbacks: false });
    const reached = vi.fn();
    void afterFirstPaintAndIdle(stepped.clock).then(reached);
    stepped.paintFrame();
    stepped.paintFrame();
    expect(stepped.pending()).toEqual({ frames: 0, idle: 0, timers: 1 });
    expect(stepped.timerDelays()).toEqual([0]);
    await flushPromises();
    expect(reached).not.toHaveBeenCalled();
    stepped.runTimers();
    await flushPromises();
    expect(reached).toHaveBeenCalledTimes(1);
  });
});

describe("the page's list of split-off code", () => {
  const loads = laterChunks.map((entry) => entry.load);
  const dialogs = Object.values(dialogLoaders);
  const screens = Object.values(laterScreenLoaders);

  it('holds the deferred texts, every dialog of the host and every screen of a later tab, each once', () => {
    expect(new Set(loads).size).toBe(loads.length);
    expect(new Set(laterChunks.map((entry) => entry.name)).size).toBe(laterChunks.length);
    expect(new Set(loads)).toEqual(new Set([loadDeferredTexts, ...dialogs, ...screens]));
  });

  it("starts with the texts, then the selected key's dialogs, and leaves the screens to the end", () => {
    expect(loads[0]).toBe(loadDeferredTexts);
    const keyDialogs = keyDialogIds.map((id) => dialogLoaders[id]);
    expect(new Set(loads.slice(1, 1 + keyDialogs.length))).toEqual(new Set(keyDialogs));
    expect(new Set(loads.slice(-screens.length))).toEqual(new Set(screens));
  });
});
