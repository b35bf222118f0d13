import { describe, expect, it } from 'vitest';
import { base64ByteCount, convertEncoding, oddHexText, sampleCborBase64, sampleCborHex } from './encoding-tool';

describe('encoding converter', () => {
  it.each([
    ['48 65 6c', 'hex', '48656c', 3],
    ['48:65:6c', 'hex', '48656c', 3],
    ['SGVs', 'base64', '48656c', 3],
    ['SGVsbG8', 'base64url', '48656c6c6f', 5],
    ['a ', 'text', '6120', 2],
    ['ー', 'text', 'e383bc', 3],
  ] as const)('reads %j as %s', (input, format, hex, count) => {
    const results = convertEncoding(input, format);
    expect(results.hex).toBe(hex);
    expect(results.byteCount).toBe(count);
  });

  it('writes every form of the bytes', () => {
    expect(convertEncoding('fbff', 'hex')).toEqual({ byteCount: 2, hex: 'fbff', base64: '+/8=', base64url: '-_8', text: null });
    expect(convertEncoding('48656c6c6f', 'hex').text).toBe('Hello');
  });

  it('refuses an odd number of digits and empties nothing else', () => {
    expect(() => convertEncoding('abc', 'hex')).toThrow(oddHexText);
    expect(convertEncoding('   ', 'hex')).toEqual({ byteCount: 0, hex: '', base64: '', base64url: '', text: '' });
  });

  it('has samples of 43 bytes in both forms', () => {
    expect(sampleCborHex).toHaveLength(86);
    expect(base64ByteCount(sampleCborBase64)).toBe(43);
    expect(base64ByteCount(sampleCborBase64.replace(/=+$/, '').replace(/\+/g, '-'))).toBe(43);
    expect(base64ByteCount('@@@')).toBe(0);
  });
});
