import { describe, expect, it } from 'vitest';
import {
  choosePreset,
  formatHex,
  formOfEntry,
  hexDump,
  initialForm,
  payloadByteCount,
  requestOf,
  type ConsoleForm,
} from './ctap-console-form';
import type { CtapHistoryEntry } from '../../stores/ctap-history';

describe('the console form', () => {
  it('takes the type and payload of a preset, and keeps them for custom', () => {
    const ping = choosePreset(initialForm(), 'ping');
    expect(ping).toMatchObject({ preset: 'ping', commandType: 'ping', payload: '48 65 6c 6c 6f 20 46 49 44 4f' });
    expect(choosePreset(ping, 'custom')).toEqual({ ...ping, preset: 'custom' });
    expect(choosePreset(ping, 'wink')).toMatchObject({ commandType: 'wink', payload: '' });
  });

  const counts: [string, number][] = [
    ['04', 1],
    ['0x04', 1],
    ['06 a2 01 01 02 01', 6],
    ['abc', 1],
    ['', 0],
    ['zz', 0],
  ];
  it.each(counts)('counts %j as %d bytes', (text, bytes) => expect(payloadByteCount(text)).toBe(bytes));

  const formats: [string, string][] = [
    ['0x04', '00 4'],
    ['06A2:0101', '06 a2 01 01'],
    ['  ab\ncd e', 'ab cd e'],
    ['', ''],
  ];
  it.each(formats)('formats %j as %j', (text, formatted) => expect(formatHex(text)).toBe(formatted));

  const codes: [ConsoleForm['commandType'], string, number | null][] = [
    ['raw', '81', 0x81],
    ['raw', '00', null],
    ['raw', '', null],
    ['raw', 'zz', null],
    ['raw', '9', 9],
    ['cbor', '81', null],
  ];
  it.each(codes)('a %s request with the code field %j carries cmdCode %s', (commandType, rawCode, cmdCode) => {
    const form: ConsoleForm = { preset: 'custom', commandType, rawCode, payload: ' 0x04 ' };
    expect(requestOf(form)).toEqual({ commandType, cmdCode, payloadHex: ' 0x04 ', timeoutMs: 15000 });
  });

  function entry(cmdCode: number | null): CtapHistoryEntry {
    return { id: 'a', timestamp: 't', request: { commandType: 'raw', cmdCode, payloadHex: '01', timeoutMs: 15000 }, error: 'e' };
  }
  it('loads an entry as custom, with its code only when it carries one', () => {
    const form: ConsoleForm = { preset: 'getInfo', commandType: 'cbor', rawCode: '90', payload: '04' };
    expect(formOfEntry(form, entry(0x0b))).toEqual({ preset: 'custom', commandType: 'raw', rawCode: '0b', payload: '01' });
    expect(formOfEntry(form, entry(null)).rawCode).toBe('90');
    expect(formOfEntry(form, entry(0)).rawCode).toBe('90');
  });
});

describe('the hex dump', () => {
  it('writes 16 bytes a line with offsets, padding and printable characters', () => {
    const hex = '48656c6c6f00ff7e7f20414243444546' + '4748';
    expect(hexDump(hex).split('\n')).toEqual([
      '00000000:  48 65 6C 6C 6F 00 FF 7E 7F 20 41 42 43 44 45 46   |Hello..~. ABCDEF|',
      `00000010:  ${'47 48'.padEnd(48, ' ')}  |GH|`,
    ]);
    expect(hexDump('')).toBe('');
  });
});
