// The raw console's history: the last 40 commands, newest first, kept in
// local storage across runs.
import type { CtapCommandRequest, CtapCommandResponse } from '../api/ctap-console-types';
import { readStorageJson, storageKeys, writeStorage } from '../storage';

export const historyLimit = 40;

export interface CtapHistoryEntry {
  id: string;
  timestamp: string;
  request: CtapCommandRequest;
  response?: CtapCommandResponse;
  error?: string;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isNumberOrNull = (value: unknown): boolean => value === null || typeof value === 'number';

// What the packets view reads of a packet.
function isUsablePacket(value: unknown): boolean {
  if (!isObject(value)) return false;
  const { direction, packetType, cid, rawHex, cmd, seq } = value;
  return [direction, packetType, cid, rawHex].every(isText) && isNumberOrNull(cmd) && isNumberOrNull(seq);
}

// What the inspector's status line and views and the history row read of an answer.
function isUsableResponse(value: unknown): boolean {
  if (!isObject(value) || typeof value.success !== 'boolean' || !('decodedCbor' in value)) return false;
  if (!isText(value.cid) || !isText(value.responseHex) || !(value.statusName === null || isText(value.statusName))) return false;
  if (typeof value.responseLen !== 'number' || typeof value.elapsedMs !== 'number') return false;
  return Array.isArray(value.packets) && value.packets.every(isUsablePacket);
}

// What the history view, "Load into Form" and the inspector read of an entry.
// Anything else stored under the key (an older shape, a hand edit) is left out
// rather than failing the screen.
function isUsableEntry(value: unknown): value is CtapHistoryEntry {
  if (!isObject(value) || !isObject(value.request)) return false;
  const { request } = value;
  if (!isText(request.commandType) || !isText(request.payloadHex)) return false;
  return value.response === undefined ? isText(value.error) : isUsableResponse(value.response);
}

export function loadHistory(): CtapHistoryEntry[] {
  const stored = readStorageJson(storageKeys.ctapHistory);
  if (!Array.isArray(stored)) return [];
  return stored.filter(isUsableEntry).slice(0, historyLimit);
}

export function storeHistory(entries: readonly CtapHistoryEntry[]): void {
  writeStorage(storageKeys.ctapHistory, JSON.stringify(entries));
}

function entryId(): string {
  const crypto = globalThis.crypto;
  return typeof crypto?.randomUUID === 'function' ? crypto.randomUUID() : String(Date.now());
}

// The entry for a command whose answer or failure has just arrived, put in
// front of the list, which keeps its newest 40.
export function withEntry(
  entries: readonly CtapHistoryEntry[],
  request: CtapCommandRequest,
  outcome: { response: CtapCommandResponse } | { error: string },
): CtapHistoryEntry[] {
  const entry: CtapHistoryEntry = {
    id: entryId(),
    timestamp: new Date().toLocaleTimeString(),
    request: { ...request },
    ...outcome,
  };
  return [entry, ...entries].slice(0, historyLimit);
}
