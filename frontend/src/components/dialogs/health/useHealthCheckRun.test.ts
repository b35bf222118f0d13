import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reactive } from 'vue';
import { flushPromises } from '@vue/test-utils';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { createAppI18n } from '../../../i18n';
import type { RegisteredKeyRecord } from '../../../api/ledger-types';
import type { HealthCheckItem, HealthCheckReport } from './health-report';
import { useHealthCheckRun } from './useHealthCheckRun';

const office = { id: 'rec-1', nickname: 'Office key' } as RegisteredKeyRecord;

function reportWith(ledgerItem: Partial<HealthCheckItem>): HealthCheckReport {
  const item = { id: 'ledgerStatus', level: 'ok', code: 'ledgerRegistered', value: null, limit: null, detail: 'Office key', recordId: 'rec-1' };
  return { overall: 'ok', items: [{ ...item, ...ledgerItem } as HealthCheckItem], productName: 'Key', aaguid: '', checkedAt: '2026-01-01T00:00:00+00:00' };
}

interface KeyFacts {
  hasPin: boolean;
  forcePinChange: boolean | null;
  pinRetries: number | null;
}

// Stores whose health check stays open until the test settles it.
function fakeStores(info: KeyFacts) {
  let settle = { resolve: (_report: HealthCheckReport) => {}, reject: (_failure: unknown) => {} };
  const device = reactive({
    deviceInfo: info,
    selectedDeviceId: 'dev-1' as string | null,
    runHealthCheck: vi.fn(() => new Promise<unknown>((resolve, reject) => (settle = { resolve, reject }))),
  });
  const ledger = reactive({
    currentKeyRecord: null as RegisteredKeyRecord | null,
    registeredKeys: [] as RegisteredKeyRecord[],
    fetchRegisteredKeys: vi.fn(async () => {
      ledger.registeredKeys = [office];
    }),
    rememberIdentified: vi.fn(),
  });
  return { device, ledger, answer: (report: HealthCheckReport) => settle.resolve(report), fail: (text: string) => settle.reject(text) };
}

describe('health check dialog flow', () => {
  let backEnd: FakeBackEnd;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    createAppI18n('en');
  });
  afterEach(() => restoreWebViewTransport());

  function opened(info: KeyFacts = { hasPin: true, forcePinChange: false, pinRetries: 8 }) {
    const stores = fakeStores(info);
    const check = useHealthCheckRun(stores.device, stores.ledger);
    check.open();
    return { ...stores, check };
  }

  it.each([
    ['no PIN on the key', { hasPin: false, forcePinChange: null, pinRetries: null }, '', true],
    ['a PIN to type, none typed', { hasPin: true, forcePinChange: false, pinRetries: 8 }, '', false],
    ['a PIN of blanks', { hasPin: true, forcePinChange: false, pinRetries: 8 }, '   ', false],
    ['a PIN typed', { hasPin: true, forcePinChange: false, pinRetries: 8 }, '1234', true],
    ['a forced PIN change pending', { hasPin: true, forcePinChange: true, pinRetries: 8 }, '', true],
  ])('may start with %s: %s', (_name, info, typed, allowed) => {
    const { check } = opened(info);
    check.pin.value = typed;
    expect(check.canStart.value).toBe(allowed);
  });

  it('asks for the PIN on the screen when none is typed and sends nothing', async () => {
    const { check, device } = opened();
    check.pin.value = '  ';
    await check.start();
    expect(check.alert.message).toBe('Please enter your PIN to run the health check.');
    expect(check.phase.value).toBe('intro');
    expect(device.runHealthCheck).not.toHaveBeenCalled();
  });

  it('listens for progress before the run starts and follows each step', async () => {
    const { check, device, answer } = opened();
    check.pin.value = ' 1234 ';
    const running = check.start();
    await flushPromises();
    expect(device.runHealthCheck).toHaveBeenCalledWith(' 1234 ', null);
    expect(check.phase.value).toBe('running');
    expect(check.step.value).toBe('reading');
    backEnd.emit('health-check-progress', { step: 'waitingForRegisterTouch' });
    expect(check.step.value).toBe('waitingForRegisterTouch');
    backEnd.emit('health-check-progress', { step: 'waitingForAuthTouch' });
    expect(check.step.value).toBe('waitingForAuthTouch');
    answer(reportWith({ code: 'ledgerNotRegistered', recordId: null }));
    await running;
    expect(check.phase.value).toBe('result');
    expect(check.pin.value).toBe('');
    // The run is over: later events move nothing.
    backEnd.emit('health-check-progress', { step: 'verifying' });
    expect(check.step.value).toBe('waitingForAuthTouch');
  });

  it('sends no PIN for a key whose PIN must change, and the record the ledger holds for the key', async () => {
    const { check, device, ledger, answer } = opened({ hasPin: true, forcePinChange: true, pinRetries: 8 });
    ledger.currentKeyRecord = office;
    check.pin.value = 'typed anyway';
    const running = check.start();
    await flushPromises();
    expect(device.runHealthCheck).toHaveBeenCalledWith(null, 'rec-1');
    answer(reportWith({}));
    await running;
    expect(ledger.rememberIdentified).not.toHaveBeenCalled();
  });

  it('makes the matched record the record of the key the run started on', async () => {
    const { check, ledger, answer } = opened();
    check.pin.value = '1234';
    const running = check.start();
    await flushPromises();
    answer(reportWith({}));
    await running;
    expect(ledger.fetchRegisteredKeys).toHaveBeenCalled();
    expect(ledger.rememberIdentified).toHaveBeenCalledWith('dev-1', office);
    expect(ledger.currentKeyRecord).toEqual(office);
  });

  it('remembers nothing when another key was selected during the run', async () => {
    const { check, device, ledger, answer } = opened();
    check.pin.value = '1234';
    const running = check.start();
    await flushPromises();
    device.selectedDeviceId = 'dev-2';
    answer(reportWith({}));
    await running;
    expect(ledger.rememberIdentified).not.toHaveBeenCalled();
    expect(ledger.currentKeyRecord).toBeNull();
  });

  it('returns to the intro with the translated failure, and the PIN must be typed again', async () => {
    const { check, fail } = opened();
    check.pin.value = '0000';
    const running = check.start();
    await flushPromises();
    fail('PIN_INVALID: PINが正しくありません。');
    await running;
    expect(check.phase.value).toBe('intro');
    expect(check.alert.message).not.toBeNull();
    expect(check.alert.message).not.toContain('PIN_INVALID');
    expect(check.pin.value).toBe('');
    expect(check.canStart.value).toBe(false);
  });

  it('ignores a report that arrives after the dialog was closed', async () => {
    const { check, answer } = opened();
    check.pin.value = '1234';
    const running = check.start();
    await flushPromises();
    check.dispose();
    answer(reportWith({}));
    await running;
    expect(check.report.value).toBeNull();
  });
});
