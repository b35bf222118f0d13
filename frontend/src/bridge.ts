// The only module that talks to the back end.
//
// Commands: the page posts { cmd, args } to the web view's script message
// handler "zevrin"; WebKit hands back a promise of the native reply, which is
// { ok: true, value } or { ok: false, error }. A failed command rejects with
// the error text itself (a string, not an Error) so callers can match texts.
//
// Events: the back end calls window.__zevrinEmit(name, payload); this module
// installs that function once and hands each payload to the listeners of
// that name.

export interface CommandMessage {
  cmd: string;
  args: Record<string, unknown>;
}

// Sends one command message and settles with the native reply as it came.
export interface Transport {
  post(message: CommandMessage): Promise<unknown>;
}

interface ZevrinMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

type EmitFunction = (name: string, payload: unknown) => void;

declare global {
  interface Window {
    webkit?: { messageHandlers?: { zevrin?: ZevrinMessageHandler } };
    __zevrinEmit?: EmitFunction;
  }
}

const messageHandlerMissingText =
  'The back end is not reachable: window.webkit.messageHandlers.zevrin is missing (the page is not running inside Zevrin Ostrel).';

// Looked up on every post, so a handler that appears after this module was
// loaded is still used. Messages and replies cross as JSON text: objects passed
// through the web view lose the order of their members.
const webViewTransport: Transport = {
  post(message) {
    const handler = window.webkit?.messageHandlers?.zevrin;
    if (!handler) return Promise.reject(messageHandlerMissingText);
    return handler.postMessage(JSON.stringify(message)).then(parseReplyText);
  },
};

// A reply that is not JSON text is passed on as it came and then refused as malformed.
function parseReplyText(reply: unknown): unknown {
  if (typeof reply !== 'string') return reply;
  try {
    return JSON.parse(reply);
  } catch {
    return reply;
  }
}

let transport: Transport = webViewTransport;

// Replaces the way commands are sent; tests pass an in-memory fake, and null
// restores the web view's message handler.
export function setTransport(replacement: Transport | null): void {
  transport = replacement ?? webViewTransport;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function failureText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

function unwrapReply<T>(name: string, reply: unknown): T {
  if (isRecord(reply) && reply.ok === true) return reply.value as T;
  if (isRecord(reply) && reply.ok === false && typeof reply.error === 'string') throw reply.error;
  throw `Malformed reply to command ${name}`;
}

export async function invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  let reply: unknown;
  try {
    reply = await transport.post({ cmd: name, args: args ?? {} });
  } catch (reason) {
    throw failureText(reason);
  }
  return unwrapReply<T>(name, reply);
}

type Listener = (payload: unknown) => void;

const listenersByEvent = new Map<string, Set<Listener>>();

function dispatchEvent(name: string, payload: unknown): void {
  const listeners = listenersByEvent.get(name);
  if (!listeners) return;
  // A copy, so a listener that unlistens (or listens) while being called
  // changes neither this round nor the iteration.
  for (const listener of [...listeners]) {
    try {
      listener(payload);
    } catch (error) {
      // One failing listener must not keep the event from the others.
      console.error(`[bridge] Listener for ${name} failed:`, error);
    }
  }
}

function installEventEntryPoint(): void {
  if (window.__zevrinEmit === dispatchEvent) return;
  window.__zevrinEmit = dispatchEvent;
}

installEventEntryPoint();

export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const listener = handler as Listener;
  let listeners = listenersByEvent.get(event);
  if (!listeners) {
    listeners = new Set();
    listenersByEvent.set(event, listeners);
  }
  listeners.add(listener);
  return () => {
    const current = listenersByEvent.get(event);
    if (!current) return;
    current.delete(listener);
    if (current.size === 0) listenersByEvent.delete(event);
  };
}
