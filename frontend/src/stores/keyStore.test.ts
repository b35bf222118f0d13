import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import type { RegisteredKeyRecord } from '../api/ledger-types';
import { useKeyStore } from './keyStore';
import { useDeviceStore } from './device';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { unbuiltCommandText } from '../test-support/device-fixtures';

const first: RegisteredKeyRecord = { id: 'r1', nickname: 'Office key' };
const second: RegisteredKeyRecord = { id: 'r2', nickname: 'Spare key' };

describe('keyStore store', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => {
    disposePinia(pinia);
    vi.useRealTimers();
    restoreWebViewTransport();
  });

  it('loads the records and the template', async () => {
    backEnd.handle('get_registered_keys', () => [first, second]);
    backEnd.handle('get_ledger_template', () => ({ version: 3, fields: [{ id: 'f' }] }));
    const keyStore = useKeyStore();
    expect(keyStore.ledgerTemplate).toEqual({ version: 0, fields: [] });
    await Promise.all([keyStore.fetchRegisteredKeys(), keyStore.fetchTemplate()]);
    expect(keyStore.registeredKeys).toEqual([first, second]);
    expect(keyStore.ledgerTemplate.version).toBe(3);
  });

  it('keeps the old list and template and never rejects when loading fails', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const keyStore = useKeyStore();
    keyStore.registeredKeys = [first];
    backEnd.handle('get_registered_keys', () => {
      throw unbuiltCommandText;
    });
    backEnd.handle('get_ledger_template', () => {
      throw unbuiltCommandText;
    });
    await expect(keyStore.fetchRegisteredKeys()).resolves.toBeUndefined();
    await expect(keyStore.fetchTemplate()).resolves.toBeUndefined();
    expect(keyStore.registeredKeys).toEqual([first]);
    expect(keyStore.ledgerTemplate).toEqual({ version: 0, fields: [] });
    expect(keyStore.isLoading).toBe(false);
    expect(consoleError.mock.calls).toEqual([
      ['[KeyStore] Failed to fetch registered keys:', unbuiltCommandText],
      ['[KeyStore] Failed to load ledger template:', unbuiltCommandText],
    ]);
  });

  it('remembers identified keys per device until they are unplugged', () => {
    const keyStore = useKeyStore();
    keyStore.registeredKeys = [first, second];
    keyStore.rememberIdentified('dev-1', first);
    keyStore.rememberIdentified('dev-2', second);
    keyStore.rememberIdentified(null, first);
    keyStore.switchToDevice('dev-2');
    expect(keyStore.currentKeyRecord).toEqual(second);
    keyStore.forgetDisconnectedDevices(['dev-1']);
    keyStore.switchToDevice('dev-2');
    expect(keyStore.currentKeyRecord).toBeNull();
    keyStore.switchToDevice('dev-1');
    expect(keyStore.currentKeyRecord).toEqual(first);
    keyStore.switchToDevice(null);
    expect(keyStore.currentKeyRecord).toBeNull();
  });

  it('clears the current key, the error and the notice', () => {
    vi.useFakeTimers();
    const keyStore = useKeyStore();
    keyStore.currentKeyRecord = first;
    keyStore.error = 'x';
    keyStore.showAlreadyRegisteredNotice('Office key');
    keyStore.clearCurrentKey();
    expect([keyStore.currentKeyRecord, keyStore.error, keyStore.alreadyRegisteredNotice]).toEqual([null, null, null]);
  });

  it('shows the already-registered notice for ten seconds from the latest call', () => {
    vi.useFakeTimers();
    const keyStore = useKeyStore();
    keyStore.showAlreadyRegisteredNotice('Office key');
    vi.advanceTimersByTime(5000);
    keyStore.showAlreadyRegisteredNotice('Spare key');
    vi.advanceTimersByTime(9999);
    expect(keyStore.alreadyRegisteredNotice).toEqual({ nickname: 'Spare key' });
    vi.advanceTimersByTime(1);
    expect(keyStore.alreadyRegisteredNotice).toBeNull();
  });

  it('identifies a key silently, makes it current while it stays selected and reloads the records', async () => {
    const device = useDeviceStore();
    device.selectedDeviceId = 'dev-1';
    backEnd.handle('identify_connected_key_silent', () => first);
    backEnd.handle('get_registered_keys', () => [first]);
    const keyStore = useKeyStore();
    await expect(keyStore.identifyConnectedKeySilent()).resolves.toEqual(first);
    expect(keyStore.currentKeyRecord).toEqual(first);
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['identify_connected_key_silent', 'get_registered_keys']);
    keyStore.currentKeyRecord = null;
    keyStore.switchToDevice('dev-1');
    expect(keyStore.currentKeyRecord).toEqual(first);
  });

  it('answers null for an unknown key and for a failure, with a warning only', async () => {
    const consoleWarn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const keyStore = useKeyStore();
    backEnd.handle('identify_connected_key_silent', () => null);
    await expect(keyStore.identifyConnectedKeySilent()).resolves.toBeNull();
    backEnd.handle('identify_connected_key_silent', () => {
      throw unbuiltCommandText;
    });
    await expect(keyStore.identifyConnectedKeySilent()).resolves.toBeNull();
    expect(consoleWarn).toHaveBeenCalledWith('[KeyStore] Silent key identification failed:', unbuiltCommandText);
    expect(keyStore.currentKeyRecord).toBeNull();
  });

  it('identifies the selected key with the PIN given, busy while it waits for the touch', async () => {
    const device = useDeviceStore();
    device.selectedDeviceId = 'dev-1';
    const keyStore = useKeyStore();
    const busyDuring: boolean[] = [];
    backEnd.handle('identify_connected_key', () => {
      busyDuring.push(keyStore.isIdentifying);
      return first;
    });
    backEnd.handle('get_registered_keys', () => [first]);
    await expect(keyStore.identifyConnectedKey('')).resolves.toEqual(first);
    expect(backEnd.calls.map((call) => [call.cmd, call.args])).toEqual([
      ['identify_connected_key', { pin: null }],
      ['get_registered_keys', {}],
    ]);
    expect([busyDuring, keyStore.isIdentifying, keyStore.currentKeyRecord]).toEqual([[true], false, first]);
    expect(keyStore.recordForDevice('dev-1')).toEqual(first);
  });

  it('keeps an identification away from a key selected meanwhile, and answers null for a failure', async () => {
    const consoleWarn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const device = useDeviceStore();
    device.selectedDeviceId = 'dev-1';
    const keyStore = useKeyStore();
    backEnd.handle('get_registered_keys', () => [first]);
    backEnd.handle('identify_connected_key', () => {
      device.selectedDeviceId = 'dev-2';
      return first;
    });
    await keyStore.identifyConnectedKey('1234');
    expect(backEnd.calls[0]?.args).toEqual({ pin: '1234' });
    expect(keyStore.currentKeyRecord).toBeNull();
    expect(keyStore.recordForDevice('dev-1')).toEqual(first);
    backEnd.handle('identify_connected_key', () => {
      throw 'OPERATION_DENIED: x';
    });
    await expect(keyStore.identifyConnectedKey()).resolves.toBeNull();
    expect(consoleWarn).toHaveBeenCalledWith('[KeyStore] Key identification failed or cancelled:', 'OPERATION_DENIED: x');
    expect(keyStore.isIdentifying).toBe(false);
  });
});
