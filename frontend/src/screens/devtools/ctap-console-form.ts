// The console's request form: its presets, how the payload text is counted and
// tidied, the request it sends and how a history entry fills it again.
import type { CtapCommandRequest, CtapCommandType } from '../../api/ctap-console-types';
import type { CtapHistoryEntry } from '../../stores/ctap-history';

export type PresetId = 'getInfo' | 'pinRetries' | 'keyAgreement' | 'wink' | 'ping' | 'u2fVersion' | 'custom';

export interface Preset {
  id: PresetId;
  nameKey: string;
  commandType: CtapCommandType;
  payload: string;
}

export const presets: readonly Preset[] = [
  { id: 'getInfo', nameKey: 'devConsole.presetGetInfoName', commandType: 'cbor', payload: '04' },
  { id: 'pinRetries', nameKey: 'devConsole.presetPinRetriesName', commandType: 'cbor', payload: '06 a2 01 01 02 01' },
  { id: 'keyAgreement', nameKey: 'devConsole.presetKeyAgreementName', commandType: 'cbor', payload: '06 a2 01 01 02 02' },
  { id: 'wink', nameKey: 'devConsole.presetWinkName', commandType: 'wink', payload: '' },
  { id: 'ping', nameKey: 'devConsole.presetPingName', commandType: 'ping', payload: '48 65 6c 6c 6f 20 46 49 44 4f' },
  { id: 'u2fVersion', nameKey: 'devConsole.presetU2fVersionName', commandType: 'msg', payload: '00 03 00 00 00' },
  { id: 'custom', nameKey: 'devConsole.presetCustom', commandType: 'cbor', payload: '' },
];

export const commandTypes: readonly { type: CtapCommandType; label: string }[] = [
  { type: 'cbor', label: ' CBOR (0x90) ' },
  { type: 'msg', label: ' APDU (0x83) ' },
  { type: 'wink', label: ' WINK (0x88) ' },
  { type: 'ping', label: ' PING (0x81) ' },
  { type: 'init', label: ' INIT (0x86) ' },
  { type: 'raw', label: ' RAW (任意) ' },
];

// The one caller sends every request with this limit.
export const consoleTimeoutMs = 15000;

export interface ConsoleForm {
  preset: PresetId;
  commandType: CtapCommandType;
  rawCode: string;
  payload: string;
}

export function initialForm(): ConsoleForm {
  return { preset: 'getInfo', commandType: 'cbor', rawCode: '90', payload: '04' };
}

// Every preset but "custom" sets the type and the payload; "custom" keeps them.
export function choosePreset(form: ConsoleForm, id: PresetId): ConsoleForm {
  const preset = presets.find((candidate) => candidate.id === id);
  if (!preset || id === 'custom') return { ...form, preset: id };
  return { ...form, preset: id, commandType: preset.commandType, payload: preset.payload };
}

function hexDigits(text: string): string {
  return text.replace(/[^0-9a-fA-F]/g, '');
}

// Half the hexadecimal digits, rounded down; every other character is ignored.
export function payloadByteCount(text: string): number {
  return Math.floor(hexDigits(text).length / 2);
}

// The digits alone, lower-cased, in pairs separated by single blanks.
export function formatHex(text: string): string {
  return (hexDigits(text).toLowerCase().match(/.{1,2}/g) ?? []).join(' ');
}

// The raw code field read as hexadecimal; 0 or no number means none.
function rawCode(text: string): number | null {
  const code = Number.parseInt(text, 16);
  return Number.isNaN(code) || code === 0 ? null : code;
}

export function requestOf(form: ConsoleForm): CtapCommandRequest {
  return {
    commandType: form.commandType,
    cmdCode: form.commandType === 'raw' ? rawCode(form.rawCode) : null,
    payloadHex: form.payload,
    timeoutMs: consoleTimeoutMs,
  };
}

function isCommandType(text: string): text is CtapCommandType {
  return commandTypes.some((candidate) => candidate.type === text);
}

// A history entry's request back in the form, as the custom preset; the raw
// code field changes only for an entry that carries a code.
export function formOfEntry(form: ConsoleForm, entry: CtapHistoryEntry): ConsoleForm {
  const code = entry.request.cmdCode;
  return {
    preset: 'custom',
    commandType: isCommandType(entry.request.commandType) ? entry.request.commandType : 'cbor',
    rawCode: typeof code === 'number' && code !== 0 ? code.toString(16).padStart(2, '0') : form.rawCode,
    payload: entry.request.payloadHex,
  };
}

// Sixteen bytes a line: the offset, the bytes in upper case padded to 48
// characters, and the bytes as characters between bars.
export function hexDump(hex: string): string {
  const bytes = (hex.replace(/\s/g, '').match(/.{1,2}/g) ?? []).map((pair) => Number.parseInt(pair, 16));
  const lines: string[] = [];
  for (let offset = 0; offset < bytes.length; offset += 16) {
    const line = bytes.slice(offset, offset + 16);
    const hexPart = line.map((byte) => byte.toString(16).toUpperCase().padStart(2, '0')).join(' ');
    const text = line.map((byte) => (byte >= 32 && byte <= 126 ? String.fromCharCode(byte) : '.')).join('');
    lines.push(`${offset.toString(16).padStart(8, '0')}:  ${hexPart.padEnd(48, ' ')}  |${text}|`);
  }
  return lines.join('\n');
}

// The decoded CBOR as the inspector shows and copies it.
export function prettyJson(value: unknown): string {
  try {
    return JSON.stringify(value, null, 2);
  } catch {
    return String(value);
  }
}
