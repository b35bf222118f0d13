import { beforeEach, describe, expect, it } from 'vitest';
import { createAppI18n } from '../../../i18n';
import { messageValues, remedyFor, type HealthCheckItem } from './health-report';

function item(code: string, detail: string | null, value: number | null = null, limit: number | null = null): HealthCheckItem {
  return { id: 'x', level: 'warn', code, value, limit, detail, recordId: null };
}

describe('health check report', () => {
  beforeEach(() => createAppI18n('en'));

  it.each([
    ['pinNotSet', 'pin'],
    ['pinWeakPattern', 'pin'],
    ['pinBlocked', 'reset'],
    ['minPinLengthShort', 'authnrConfig'],
    ['fingerprintNone', 'bio'],
    ['passkeyLow', 'passkey'],
    ['ledgerNotRegistered', 'register'],
    ['mdsNotCertified', 'mds'],
    ['pinOk', null],
    ['fingerprintLocked', null],
    ['toString', null],
  ])('offers for %s the remedy %s', (code, remedy) => {
    expect(remedyFor(code)).toBe(remedy);
  });

  it('fills missing numbers and details with nothing', () => {
    expect(messageValues(item('passkeyFull', null, 25))).toEqual({ value: '25', limit: '', detail: '' });
  });

  it('shows a nickname as written and a failure as its localized message', () => {
    expect(messageValues(item('ledgerRegistered', 'PIN_INVALID: mine')).detail).toBe('PIN_INVALID: mine');
    expect(messageValues(item('readFailed', 'PIN_INVALID: PINが正しくありません。')).detail).toBe(
      'Incorrect PIN. Please check your remaining retry attempts.',
    );
    expect(messageValues(item('readFailed', 'no rule knows this')).detail).toBe('no rule knows this');
  });
});
