import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { useKeyStore } from './keyStore';
import { useDeviceStore } from './device';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { unbuiltCommandText } from '../test-support/device-fixtures';
import { recordWith } from '../test-support/ledger-fixtures';

const first = recordWith({ id: 'r1', nickname: 'Office key' });
const second = recordWith({ id: 'r2', nickname: 'Spare key' });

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
    keyStore.error = 'PIN_INVALID: x';
    await expect(keyStore.identifyConnectedKey('')).resolves.toEqual({ kind: 'found', record: first });
    expect(keyStore.error).toBeNull();
    expect(backEnd.calls.map((call) => [call.cmd, call.args])).toEqual([
      ['identify_connected_key', { pin: null }],
      ['get_registered_keys', {}],
    ]);
    expect([busyDuring, keyStore.isIdentifying, keyStore.currentKeyRecord]).toEqual([[true], false, first]);
    expect(keyStore.recordForDevice('dev-1')).toEqual(first);
  });

  it('keeps an identification away from a key selected meanwhile, and tells a failure from a key not in the ledger', async () => {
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
    await expect(keyStore.identifyConnectedKey()).resolves.toEqual({ kind: 'failed', failure: 'OPERATION_DENIED: x' });
    expect(consoleWarn).toHaveBeenCalledWith('[KeyStore] Key identification failed or cancelled:', 'OPERATION_DENIED: x');
    expect(keyStore.isIdentifying).toBe(false);
    backEnd.handle('identify_connected_key', () => null);
    await expect(keyStore.identifyConnectedKey()).resolves.toEqual({ kind: 'notFound' });
  });

  describe('actions the dialogs start', () => {
    type Store = ReturnType<typeof useKeyStore>;
    const template = { version: 2, updatedAt: null, fields: [] };
    const details = { nickname: 'Desk', colorTag: '#3B82F6', memo: 'Room 4', tags: ['office'] };

    it.each<[string, (store: Store) => Promise<unknown>, string, Record<string, unknown>, boolean]>([
      [
        'a registration with a PIN as typed',
        (store) => store.registerKey({ ...details, pin: ' 1234 ' }),
        'register_key',
        { ...details, pin: ' 1234 ', customFields: null, allowTouchOnly: false },
        true,
      ],
      [
        'a registration with an empty PIN, custom values and touch alone',
        (store) => store.registerKey({ ...details, pin: '', customFields: { asset: 'A-1' }, allowTouchOnly: true }),
        'register_key',
        { ...details, pin: null, customFields: { asset: 'A-1' }, allowTouchOnly: true },
        true,
      ],
      [
        'a re-registration without PIN',
        (store) => store.reregisterKey({ recordId: 'r1' }),
        'reregister_key',
        { recordId: 'r1', pin: null, allowModelMismatch: false },
        true,
      ],
      [
        'a re-registration of another model with a PIN',
        (store) => store.reregisterKey({ recordId: 'r1', pin: '9876', allowModelMismatch: true }),
        'reregister_key',
        { recordId: 'r1', pin: '9876', allowModelMismatch: true },
        true,
      ],
      [
        'an edit that leaves the custom values alone',
        (store) => store.updateKeyMemo({ id: 'r1', ...details }),
        'update_key_memo',
        { id: 'r1', ...details, customFields: null },
        true,
      ],
      [
        'an edit of the custom values',
        (store) => store.updateKeyMemo({ id: 'r1', ...details, customFields: { asset: 5 } }),
        'update_key_memo',
        { id: 'r1', ...details, customFields: { asset: 5 } },
        true,
      ],
      ['a deletion', (store) => store.deleteKey('r1'), 'delete_registered_key', { id: 'r1' }, true],
      ['a template save', (store) => store.saveTemplate(template), 'save_ledger_template', { template }, false],
    ])('%s sends %s with its arguments, then reloads the records: %s', async (_, act, command, args, reloads) => {
      backEnd
        .handle('register_key', () => ({ record: first, isAlreadyRegistered: false }))
        .handle('reregister_key', () => first)
        .handle('update_key_memo', () => first)
        .handle('delete_registered_key', () => true)
        .handle('save_ledger_template', () => template)
        .handle('get_registered_keys', () => [first]);
      await act(useKeyStore());
      expect(backEnd.calls.map((call) => [call.cmd, call.args])).toEqual([
        [command, args],
        ...(reloads ? [['get_registered_keys', {}]] : []),
      ]);
    });

    const wrongPin = 'PIN_INVALID: PINが正しくありません。';

    it.each<[string, (store: Store) => Promise<unknown>, string, string, string | null]>([
      ['registerKey', (store) => store.registerKey(details), 'register_key', '[KeyStore] Failed to register key:', wrongPin],
      ['reregisterKey', (store) => store.reregisterKey({ recordId: 'r1' }), 'reregister_key', '[KeyStore] Failed to re-register key:', null],
      ['updateKeyMemo', (store) => store.updateKeyMemo({ id: 'r1', ...details }), 'update_key_memo', '[KeyStore] Failed to update key details:', null],
      ['deleteKey', (store) => store.deleteKey('r1'), 'delete_registered_key', '[KeyStore] Failed to delete key:', null],
      ['saveTemplate', (store) => store.saveTemplate(template), 'save_ledger_template', '[KeyStore] Failed to save ledger template:', null],
    ])('%s rejects with the back end\'s text, logs it and keeps the state; the error slot holds %s', async (_, act, command, logPrefix, shown) => {
      const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
      backEnd.handle(command, () => {
        throw wrongPin;
      });
      const keyStore = useKeyStore();
      keyStore.registeredKeys = [first];
      keyStore.currentKeyRecord = first;
      keyStore.resetRecordId = 'r1';
      await expect(act(keyStore)).rejects.toBe(wrongPin);
      expect(consoleError).toHaveBeenCalledWith(logPrefix, wrongPin);
      expect(backEnd.calls.map((call) => call.cmd)).toEqual([command]);
      const state = [keyStore.error, keyStore.currentKeyRecord, keyStore.resetRecordId, keyStore.ledgerTemplate.version];
      expect(state).toEqual([shown, first, 'r1', 0]);
      expect([keyStore.isRegistering, keyStore.isLoading]).toEqual([false, false]);
    });

    it('registers the selected key as its current record, busy while it waits for the touch', async () => {
      useDeviceStore().selectedDeviceId = 'dev-1';
      const keyStore = useKeyStore();
      const busyDuring: boolean[] = [];
      backEnd.handle('register_key', () => {
        busyDuring.push(keyStore.isRegistering);
        return { record: second, isAlreadyRegistered: true };
      });
      backEnd.handle('get_registered_keys', () => [first, second]);
      await expect(keyStore.registerKey(details)).resolves.toEqual({ record: second, isAlreadyRegistered: true });
      expect([busyDuring, keyStore.isRegistering, keyStore.currentKeyRecord]).toEqual([[true], false, second]);
      expect(keyStore.registeredKeys).toEqual([first, second]);
      keyStore.switchToDevice('dev-1');
      expect(keyStore.currentKeyRecord).toEqual(second);
    });

    it('keeps a registration or re-registration away from a key selected meanwhile, but remembers it for the key asked', async () => {
      const device = useDeviceStore();
      const keyStore = useKeyStore();
      backEnd.handle('get_registered_keys', () => [first, second]);
      backEnd.handle('register_key', () => {
        device.selectedDeviceId = 'dev-2';
        return { record: first, isAlreadyRegistered: false };
      });
      backEnd.handle('reregister_key', () => {
        device.selectedDeviceId = 'dev-4';
        return second;
      });
      device.selectedDeviceId = 'dev-1';
      await keyStore.registerKey(details);
      device.selectedDeviceId = 'dev-3';
      await keyStore.reregisterKey({ recordId: 'r2' });
      expect(keyStore.currentKeyRecord).toBeNull();
      expect([keyStore.recordForDevice('dev-1'), keyStore.recordForDevice('dev-3')]).toEqual([first, second]);
    });

    it.each([
      ['the record the reset wizard reset', 'r1', null],
      ['another record', 'r2', 'r2'],
    ])('re-registering %s leaves the reset record %s', async (_, resetRecordId, left) => {
      backEnd.handle('reregister_key', () => first).handle('get_registered_keys', () => [first, second]);
      const keyStore = useKeyStore();
      keyStore.rememberResetRecord(resetRecordId);
      await expect(keyStore.reregisterKey({ recordId: 'r1' })).resolves.toEqual(first);
      expect([keyStore.resetRecordId, keyStore.currentKeyRecord]).toEqual([left, first]);
    });

    it.each([
      ['the current record', first, { ...first, nickname: 'Renamed' }],
      ['another record', second, second],
    ])('an edit replaces %s only when it is the one edited', async (_, current, after) => {
      const edited = { ...first, nickname: 'Renamed' };
      backEnd.handle('update_key_memo', () => edited).handle('get_registered_keys', () => [edited, second]);
      const keyStore = useKeyStore();
      keyStore.currentKeyRecord = current;
      await expect(keyStore.updateKeyMemo({ id: 'r1', ...details })).resolves.toEqual(edited);
      expect([keyStore.currentKeyRecord, keyStore.registeredKeys]).toEqual([after, [edited, second]]);
    });

    it('is loading while an edit or a deletion and its reload run', async () => {
      const keyStore = useKeyStore();
      const loadingDuring: boolean[] = [];
      const noteLoading = () => loadingDuring.push(keyStore.isLoading);
      backEnd
        .handle('update_key_memo', () => (noteLoading(), first))
        .handle('delete_registered_key', () => (noteLoading(), true))
        .handle('get_registered_keys', () => (noteLoading(), [first]));
      await keyStore.updateKeyMemo({ id: 'r1', ...details });
      await keyStore.deleteKey('r1');
      expect([loadingDuring, keyStore.isLoading]).toEqual([[true, true, true, true], false]);
    });

    it.each([
      ['the current record, the reset record and every key identified as it', 'r1', [null, null, null, null, second]],
      ['none of them for another record', 'r3', [first, 'r1', first, first, second]],
    ])('deleting forgets %s', async (_, deletedId, after) => {
      backEnd.handle('delete_registered_key', () => deletedId === 'r1').handle('get_registered_keys', () => [first, second]);
      const keyStore = useKeyStore();
      keyStore.registeredKeys = [first, second];
      keyStore.currentKeyRecord = first;
      keyStore.rememberResetRecord('r1');
      keyStore.rememberIdentified('dev-1', first);
      keyStore.rememberIdentified('dev-2', first);
      keyStore.rememberIdentified('dev-3', second);
      await keyStore.deleteKey(deletedId);
      expect([
        keyStore.currentKeyRecord,
        keyStore.resetRecordId,
        keyStore.recordForDevice('dev-1'),
        keyStore.recordForDevice('dev-2'),
        keyStore.recordForDevice('dev-3'),
      ]).toEqual(after);
    });

    it('keeps the saved template', async () => {
      const saved = { version: 4, updatedAt: '2026-03-02T10:00:00+00:00', fields: [] };
      backEnd.handle('save_ledger_template', () => saved);
      const keyStore = useKeyStore();
      await expect(keyStore.saveTemplate(template)).resolves.toEqual(saved);
      expect(keyStore.ledgerTemplate).toEqual(saved);
    });
  });
});
