import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { useDevModeStore } from './devMode';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import type { HidPacket } from '../api/ctap-console-types';
import { consoleAnswer as answer, getInfoRequest as getInfo } from '../test-support/ctap-console-fixtures';
import { storedKeys } from '../test-support/stored-literals';

// Rejections the keep-alive subscription gives before it works again.
const subscriptionFailures = vi.hoisted((): unknown[] => []);
vi.mock('../api/events', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../api/events')>();
  const onEvent: typeof actual.onEvent = (name, handler) =>
    subscriptionFailures.length > 0 ? Promise.reject(subscriptionFailures.shift()) : actual.onEvent(name, handler);
  return { ...actual, onEvent };
});

function storedHistory(): unknown[] {
  return JSON.parse(window.localStorage.getItem(storedKeys.ctapHistory) ?? 'null') as unknown[];
}

describe('devMode store: the raw console', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;

  beforeEach(() => {
    window.localStorage.clear();
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => {
    disposePinia(pinia);
    restoreWebViewTransport();
    window.localStorage.clear();
  });

  it('sends the request, shows and keeps the answer, and clears its flags', async () => {
    backEnd.handle('execute_ctap_command', () => answer());
    const devMode = useDevModeStore();
    const sent = devMode.sendCommand(getInfo);
    expect(devMode.isExecuting).toBe(true);
    await expect(sent).resolves.toEqual(answer());
    expect(backEnd.calls.at(-1)).toEqual({ cmd: 'execute_ctap_command', args: { request: getInfo } });
    expect(devMode.currentResponse).toEqual(answer());
    expect(devMode.currentError).toBeNull();
    expect(devMode.isExecuting).toBe(false);
    expect(devMode.history).toHaveLength(1);
    expect(devMode.history[0]).toMatchObject({ request: getInfo, response: answer() });
    expect(storedHistory()).toEqual(JSON.parse(JSON.stringify(devMode.history)));
  });

  it('keeps a failure with its text and rejects with it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    backEnd.handle('execute_ctap_command', () => {
      throw 'FIDO セキュリティキーが接続されていません。';
    });
    const devMode = useDevModeStore();
    await expect(devMode.sendCommand(getInfo)).rejects.toBe('FIDO セキュリティキーが接続されていません。');
    expect(devMode.currentError).toBe('FIDO セキュリティキーが接続されていません。');
    expect(devMode.currentResponse).toBeNull();
    expect(devMode.history[0]).toMatchObject({ request: getInfo, error: 'FIDO セキュリティキーが接続されていません。' });
  });

  it('shows the keep-alive message of the command in flight and drops it with the answer', async () => {
    let release: (value: unknown) => void = () => {};
    backEnd.handle('execute_ctap_command', () => new Promise((resolve) => (release = resolve)));
    const devMode = useDevModeStore();
    const sent = devMode.sendCommand(getInfo);
    await vi.waitFor(() => expect(backEnd.calls).toHaveLength(1));
    backEnd.emit('ctap-keepalive', { status: 2, message: 'キーのタッチを待機しています (User Presence needed)...' });
    expect(devMode.keepAliveMessage).toBe('キーのタッチを待機しています (User Presence needed)...');
    release(answer());
    await sent;
    expect(devMode.keepAliveMessage).toBeNull();
  });

  it.each([
    ['a text', 'no events', 'no events'],
    ['an Error', new Error('bridge gone'), 'bridge gone'],
    ['an object with a message', { message: 'listener refused', code: 3 }, 'listener refused'],
    ['an object without one', { code: 3 }, '{"code":3}'],
    ['undefined', undefined, 'An error occurred'],
  ])('sends nothing and keeps no entry when subscribing fails with %s, then tries again', async (_case, rejection, shown) => {
    backEnd.handle('execute_ctap_command', () => answer());
    subscriptionFailures.push(rejection);
    const devMode = useDevModeStore();
    await expect(devMode.sendCommand(getInfo)).rejects.toBe(rejection);
    expect(devMode.currentError).toBe(shown);
    expect(devMode.isExecuting).toBe(false);
    expect(backEnd.calls).toEqual([]);
    expect(devMode.history).toEqual([]);

    await devMode.sendCommand(getInfo);
    expect(backEnd.calls).toHaveLength(1);
    expect(devMode.history).toHaveLength(1);
    backEnd.emit('ctap-keepalive', { status: 2, message: 'subscribed again' });
    expect(devMode.keepAliveMessage).toBe('subscribed again');
  });

  it('keeps the newest 40 commands, newest first', async () => {
    let sequence = 0;
    backEnd.handle('execute_ctap_command', () => answer({ elapsedMs: ++sequence }));
    const devMode = useDevModeStore();
    for (let i = 0; i < 41; i += 1) await devMode.sendCommand(getInfo);
    expect(devMode.history).toHaveLength(40);
    expect(devMode.history[0]?.response?.elapsedMs).toBe(41);
    expect(devMode.history[39]?.response?.elapsedMs).toBe(2);
    expect(storedHistory()).toHaveLength(40);
  });

  it('keeps the entry in memory when storing fails', async () => {
    backEnd.handle('execute_ctap_command', () => answer());
    const devMode = useDevModeStore();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await devMode.sendCommand(getInfo);
    expect(devMode.history).toHaveLength(1);
    vi.restoreAllMocks();
  });

  it('clears the history, the answer and the stored list', async () => {
    backEnd.handle('execute_ctap_command', () => answer());
    const devMode = useDevModeStore();
    await devMode.sendCommand(getInfo);
    devMode.clearHistory();
    expect(devMode.history).toEqual([]);
    expect(devMode.currentResponse).toBeNull();
    expect(window.localStorage.getItem(storedKeys.ctapHistory)).toBeNull();
  });
});

describe('devMode store: the kept history as it loads', () => {
  afterEach(() => window.localStorage.clear());

  const usable = { id: 'a', timestamp: '10:00:00', request: getInfo, response: answer() };
  const failed = { id: 'b', timestamp: '10:00:01', request: getInfo, error: 'text' };
  const packet = { direction: 'tx', packetType: 'INIT', cid: 'ffffffff', cmd: 0x86, seq: null, payloadLen: 8, rawHex: 'ff' };
  const withPackets = { ...usable, response: answer({ packets: [packet as HidPacket, { ...packet, cmd: null, seq: 0 } as HidPacket] }) };
  const cases: [string, string, unknown[]][] = [
    ['unreadable JSON', '[{', []],
    ['not a list', '{"id":"a"}', []],
    ['usable entries', JSON.stringify([usable, failed]), [usable, failed]],
    ['an entry without a request', JSON.stringify([{ id: 'c', response: answer() }, usable]), [usable]],
    ['a request that is no object', JSON.stringify([{ ...usable, request: 'cbor' }]), []],
    ['a request without its texts', JSON.stringify([{ ...usable, request: { commandType: 'cbor' } }]), []],
    ['neither an answer nor a failure', JSON.stringify([{ id: 'd', request: getInfo }]), []],
    ['entries that are no objects', JSON.stringify([null, 3, 'x', usable]), [usable]],
    ['an answer with its packets', JSON.stringify([withPackets]), [withPackets]],
    ['an empty answer', JSON.stringify([{ ...usable, response: {} }]), []],
    ['an empty answer beside a failure text', JSON.stringify([{ ...failed, response: {} }]), []],
    ['an answer without packets', JSON.stringify([{ ...usable, response: { ...answer(), packets: undefined } }]), []],
    ['packets that are no list', JSON.stringify([{ ...usable, response: answer({ packets: {} as never }) }]), []],
    ['a packet without its texts', JSON.stringify([{ ...usable, response: answer({ packets: [{ ...packet, rawHex: 3 } as never] }) }]), []],
    ['a packet whose command is text', JSON.stringify([{ ...usable, response: answer({ packets: [{ ...packet, cmd: '90' } as never] }) }]), []],
    ['a success that is no boolean', JSON.stringify([{ ...usable, response: answer({ success: 'yes' as never }) }]), []],
    ['reply bytes that are no text', JSON.stringify([{ ...usable, response: answer({ responseHex: null as never }) }]), []],
    ['a status name that is no text', JSON.stringify([{ ...usable, response: answer({ statusName: 0 as never }) }]), []],
    ['an answer without its sizes', JSON.stringify([{ ...usable, response: { ...answer(), elapsedMs: undefined } }]), []],
    ['an answer without decoded CBOR', JSON.stringify([{ ...usable, response: { ...answer(), decodedCbor: undefined } }]), []],
    ['more than 40 entries', JSON.stringify(Array(45).fill(usable)), Array(40).fill(usable)],
  ];
  it.each(cases)('from %s', (_, stored, expected) => {
    window.localStorage.setItem(storedKeys.ctapHistory, stored);
    setActivePinia(createPinia());
    expect(useDevModeStore().history).toEqual(expected);
  });
});
