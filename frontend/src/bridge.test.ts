import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen, setTransport } from './bridge';
import { FakeBackEnd, installFakeBackEnd, restoreWebViewTransport } from './bridge.fake';

async function rejectionOf(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (reason) {
    return reason;
  }
  throw new Error('expected a rejection');
}

describe('invoke through the fake back end', () => {
  let backEnd: FakeBackEnd;
  beforeEach(() => {
    backEnd = installFakeBackEnd();
  });
  afterEach(restoreWebViewTransport);

  it('sends the name and arguments and resolves with the value', async () => {
    backEnd.handle('select_device', (args) => ({ selected: args.deviceId }));
    await expect(invoke('select_device', { deviceId: 'hid-3' })).resolves.toEqual({ selected: 'hid-3' });
    expect(backEnd.calls).toEqual([{ cmd: 'select_device', args: { deviceId: 'hid-3' } }]);
  });

  it('sends an empty argument object when none is given', async () => {
    backEnd.handle('get_pin_retries', () => 8);
    await expect(invoke('get_pin_retries')).resolves.toBe(8);
    expect(backEnd.calls[0]).toEqual({ cmd: 'get_pin_retries', args: {} });
  });

  it('resolves with null for a command without a result', async () => {
    backEnd.handle('set_pin', () => undefined);
    await expect(invoke('set_pin', { pin: '1234' })).resolves.toBeNull();
  });

  const errorTexts = [
    'PIN が正しくありません (0x31 CTAP2_ERR_PIN_INVALID)',
    'invalid args `pin` for command `set_pin`: command set_pin missing required key pin',
    'Command get_device_statu not found',
    '',
  ];
  it.each(errorTexts)('rejects with the error text %j itself', async (text) => {
    backEnd.handle('failing', () => {
      throw text;
    });
    const reason = await rejectionOf(invoke('failing'));
    expect(reason).toBe(text);
  });
});

describe('invoke through the web view message handler', () => {
  beforeEach(() => setTransport(null));
  afterEach(() => {
    delete window.webkit;
  });

  function installMessageHandler(postMessage: (message: unknown) => Promise<unknown>) {
    const handler = { postMessage: vi.fn(postMessage) };
    window.webkit = { messageHandlers: { zevrin: handler } };
    return handler;
  }

  it('posts { cmd, args } as JSON text and unwraps a successful reply', async () => {
    const handler = installMessageHandler(async () => '{"ok":true,"value":{"deviceCount":1}}');
    await expect(invoke('get_device_status', { a: 1 })).resolves.toEqual({ deviceCount: 1 });
    expect(handler.postMessage).toHaveBeenCalledWith('{"cmd":"get_device_status","args":{"a":1}}');
  });

  it('keeps the order of the members of a reply', async () => {
    installMessageHandler(async () => '{"ok":true,"value":{"zeta":1,"alpha":2,"mid":3}}');
    const value = await invoke<Record<string, number>>('dev_decode_cbor');
    expect(Object.keys(value)).toEqual(['zeta', 'alpha', 'mid']);
  });

  it('rejects with the text of a failed reply', async () => {
    installMessageHandler(async () => '{"ok":false,"error":"タスク実行エラー: panicked"}');
    expect(await rejectionOf(invoke('list_passkeys'))).toBe('タスク実行エラー: panicked');
  });

  const malformedReplies: [string, unknown][] = [
    ['nothing', undefined],
    ['a bare value', 'text'],
    ['JSON text that is not a reply', '[1,2]'],
    ['a failure without a text', { ok: false }],
    ['a failure with a non-text error', { ok: false, error: { code: 1 } }],
    ['no ok member', { value: 1 }],
  ];
  it.each(malformedReplies)('rejects a reply with %s as malformed, naming the command', async (_, reply) => {
    installMessageHandler(async () => reply);
    expect(await rejectionOf(invoke('get_mds_status'))).toBe('Malformed reply to command get_mds_status');
  });

  it('turns a rejected post into its message text', async () => {
    installMessageHandler(async () => {
      throw new Error('web process terminated');
    });
    expect(await rejectionOf(invoke('exit_app'))).toBe('web process terminated');
  });

  it('rejects with a text naming the missing message handler outside the program', async () => {
    delete window.webkit;
    const reason = await rejectionOf(invoke('get_device_status'));
    expect(typeof reason).toBe('string');
    expect(reason).toContain('window.webkit.messageHandlers.zevrin is missing');
  });

  it('uses a message handler that appears after the bridge was loaded', async () => {
    delete window.webkit;
    await rejectionOf(invoke('get_device_status'));
    installMessageHandler(async () => '{"ok":true,"value":"late"}');
    await expect(invoke('get_device_status')).resolves.toBe('late');
  });
});

describe('listen', () => {
  const emit = (name: string, payload: unknown) => window.__zevrinEmit?.(name, payload);

  it('installs the event entry point when loaded', () => {
    expect(typeof window.__zevrinEmit).toBe('function');
  });

  it('delivers payloads of its own event to every listener until each unlistens', async () => {
    const first = vi.fn();
    const second = vi.fn();
    const unlistenFirst = await listen('device-status-changed', first);
    const unlistenSecond = await listen('device-status-changed', second);

    emit('device-status-changed', { deviceCount: 1 });
    unlistenFirst();
    emit('device-status-changed', { deviceCount: 0 });
    unlistenSecond();
    emit('device-status-changed', { deviceCount: 2 });

    expect(first.mock.calls).toEqual([[{ deviceCount: 1 }]]);
    expect(second.mock.calls).toEqual([[{ deviceCount: 1 }], [{ deviceCount: 0 }]]);
  });

  it('ignores events of other names, including names that differ only in case', async () => {
    const listener = vi.fn();
    const unlisten = await listen('bio-enroll-progress', listener);
    emit('device-status-changed', {});
    emit('Bio-enroll-progress', {});
    emit('bio-enroll-progress ', {});
    expect(listener).not.toHaveBeenCalled();
    unlisten();
  });

  it('keeps delivering to the other listeners when one throws', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const after = vi.fn();
    const unlistenThrowing = await listen('progress', () => {
      throw new Error('listener bug');
    });
    const unlistenAfter = await listen('progress', after);
    emit('progress', 5);
    expect(after).toHaveBeenCalledWith(5);
    expect(consoleError).toHaveBeenCalledOnce();
    unlistenThrowing();
    unlistenAfter();
  });

  it('lets a listener unlisten while its event is delivered, and unlisten twice harmlessly', async () => {
    const other = vi.fn();
    let calls = 0;
    const unlistenSelf = await listen('progress', () => {
      calls += 1;
      unlistenSelf();
      unlistenSelf();
    });
    const unlistenOther = await listen('progress', other);
    emit('progress', 1);
    emit('progress', 2);
    expect(calls).toBe(1);
    expect(other).toHaveBeenCalledTimes(2);
    unlistenOther();
  });

  it('lets the fake back end deliver through the same entry point', async () => {
    const backEnd = new FakeBackEnd();
    const listener = vi.fn();
    const unlisten = await listen('device-status-changed', listener);
    backEnd.emit('device-status-changed', { connected: true });
    expect(listener).toHaveBeenCalledWith({ connected: true });
    unlisten();
  });
});
