import { describe, expect, it } from 'vitest';
import { scrubSecrets } from './scrub-secrets';
import { formatLogValue } from './frontend-log';

const backupPayload = 'q9J4Xv0ZsW1-Lk3_Pp8Rr2Tt5Uu7Vv9Ww0Xx1Yy2Zz3Aa4Bb5Cc6Dd7Ee8Ff9Gg0Hh1Ii2Jj3Kk4Ll5Mm6Nn7';

describe('scrubSecrets', () => {
  const secretsRemoved: [string, string][] = [
    ['{"pin":"1234"}', '{"pin":"[redacted]"}'],
    ['{"currentPin":"1234","newPin":"987654"}', '{"currentPin":"[redacted]","newPin":"[redacted]"}'],
    ['args {"password":"p\\"ss w"} sent', 'args {"password":"[redacted]"} sent'],
    ["{'pin': '12 34'}", "{'pin': \"[redacted]\"}"],
    ['{"PIN" : 1234}', '{"PIN" : "[redacted]"}'],
    ['{"cmd":"set_min_pin_length","args":{"pin":"0000","minLength":6}}', '{"cmd":"set_min_pin_length","args":{"pin":"[redacted]","minLength":6}}'],
    [`{"salt":"abc","payload":"${backupPayload}"}`, '{"salt":"[redacted]","payload":"[redacted]"}'],
    [`JSON parse failed near ${backupPayload}`, 'JSON parse failed near [redacted]'],
  ];
  it.each(secretsRemoved)('removes the secret of %j', (text, expected) => {
    expect(scrubSecrets(text)).toBe(expected);
  });

  // Failure texts name what failed before a colon; the code after it stays.
  const codesKept = [
    '[DeviceStore] Failed to set PIN: PIN_INVALID: PINが正しくありません。',
    '[DeviceStore] Failed to change PIN: PIN の変更に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID',
    '[DeviceStore] Failed to force change PIN: FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要です。',
    '[DeviceStore] Health check failed: PIN_REQUIRED: 健康診断の実行には PIN の入力が必要です。',
    'password: PASSWORD_INVALID: パスワードが違います。',
    'pin=PIN_BLOCKED',
    '{"pinRetries":8,"hasPin":true}',
    'TypeError: x is undefined\n    at onClick (zevrin://localhost/assets/index-B2x8Qm1c.js:12:345)',
  ];
  it.each(codesKept)('keeps %j', (text) => {
    expect(scrubSecrets(text)).toBe(text);
  });
});

describe('formatLogValue', () => {
  it('takes a text unchanged', () => {
    expect(formatLogValue('[DeviceStore] Failed to get device info:')).toBe('[DeviceStore] Failed to get device info:');
  });

  it('gives an error its stack text', () => {
    const error = new TypeError('boom');
    expect(formatLogValue(error)).toBe(error.stack);
  });

  it('gives an error without a stack its name and message', () => {
    const error = new RangeError('too far');
    error.stack = '';
    expect(formatLogValue(error)).toBe('RangeError: too far');
  });

  it('puts the message before a stack that lacks it, as WebKit writes stacks', () => {
    const error = new Error('lost');
    error.stack = 'onClick@zevrin://localhost/assets/index.js:1:2';
    expect(formatLogValue(error)).toBe('Error: lost\nonClick@zevrin://localhost/assets/index.js:1:2');
  });

  it('blanks secret members of an object it writes as JSON', () => {
    expect(formatLogValue({ cmd: 'set_pin', args: { pin: '1234' } })).toBe('{"cmd":"set_pin","args":{"pin":"[redacted]"}}');
    expect(formatLogValue({ backupContent: { nonce: 'x' } })).toBe('{"backupContent":"[redacted]"}');
  });

  const others: [string, unknown, string][] = [
    ['a number', 42, '42'],
    ['null', null, 'null'],
    ['undefined', undefined, 'undefined'],
    ['a function', () => 1, '() => 1'],
    ['a symbol', Symbol('marker'), 'Symbol(marker)'],
  ];
  it.each(others)('writes %s as %j', (_, value, expected) => {
    expect(formatLogValue(value)).toBe(expected);
  });

  it('writes a circular object as its plain text conversion', () => {
    const circular: Record<string, unknown> = {};
    circular.self = circular;
    expect(formatLogValue(circular)).toBe('[object Object]');
  });
});
