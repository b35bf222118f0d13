// The local converter between hexadecimal, Base64, Base64URL and UTF-8 text,
// and the converter's samples. Nothing here reaches the back end.
export type EncodingFormat = 'hex' | 'base64' | 'base64url' | 'text';

export interface EncodingResults {
  byteCount: number;
  hex: string;
  base64: string;
  base64url: string;
  text: string | null; // null: the bytes are not UTF-8
}

export const nonUtf8Text = '(非UTF-8バイナリデータ)';
export const oddHexText = '16進数の文字数が偶数ではありません';

export const sampleJson = JSON.stringify({ name: 'Alice', age: 30, active: true, tags: ['admin', 'user'] }, null, 2);
// The sample object with its members in name order, as the back end encodes it.
export const sampleCborHex = 'a466616374697665f563616765181e646e616d6565416c6963656474616773826561646d696e6475736572';

function hexToBytes(hex: string): Uint8Array {
  return Uint8Array.from(hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));
}

export function bytesToHex(bytes: Uint8Array): string {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

export function base64ToBytes(base64: string): Uint8Array {
  return Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
}

export const sampleCborBase64 = bytesToBase64(hexToBytes(sampleCborHex));

// How many bytes the decode direction's Base64 input holds (0 when it is none).
export function base64ByteCount(input: string): number {
  try {
    return base64ToBytes(input.trim().replace(/\s/g, '').replace(/-/g, '+').replace(/_/g, '/')).length;
  } catch {
    return 0;
  }
}

function inputBytes(input: string, format: EncodingFormat): Uint8Array {
  switch (format) {
    case 'hex': {
      const digits = input.replace(/[^0-9a-fA-F]/g, '');
      if (digits.length % 2 !== 0) throw new Error(oddHexText);
      return hexToBytes(digits);
    }
    case 'base64':
      return base64ToBytes(input.trim());
    case 'base64url': {
      let base64 = input.trim().replace(/-/g, '+').replace(/_/g, '/');
      while (base64.length % 4 !== 0) base64 += '=';
      return base64ToBytes(base64);
    }
    case 'text':
      return new TextEncoder().encode(input);
  }
}

// Throws the decoder's failure for input that is not of its format.
export function convertEncoding(input: string, format: EncodingFormat): EncodingResults {
  if (input.trim() === '') return { byteCount: 0, hex: '', base64: '', base64url: '', text: '' };
  const bytes = inputBytes(input, format);
  const base64 = bytesToBase64(bytes);
  let text: string | null;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    text = null;
  }
  return {
    byteCount: bytes.length,
    hex: bytesToHex(bytes),
    base64,
    base64url: base64.replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, ''),
    text,
  };
}
