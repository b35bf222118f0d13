import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import { createAppI18n } from '../../../i18n';
import type { BioSensorInfo, FingerprintEntry } from '../../../api/fingerprint-types';
import { useFingerprintList, type FingerprintListStore } from './useFingerprintList';

const thumb: FingerprintEntry = { templateId: '0a01', friendlyName: 'Thumb' };
const index: FingerprintEntry = { templateId: '0a02', friendlyName: '指紋 2' };
const sensor: BioSensorInfo = { fingerprintKind: 'touch', maxCaptureSamples: 4, maxNameLength: 0 };
const wrongPin = 'PIN_INVALID: PINが正しくありません。';

// A store answer that waits until the test gives it.
function heldAnswer() {
  let settle = { resolve: (_value?: unknown) => {}, reject: (_failure: unknown) => {} };
  const answer = vi.fn(() => new Promise<never>((resolve, reject) => (settle = { resolve: resolve as never, reject })));
  return { answer, resolve: (value?: unknown) => settle.resolve(value), reject: (failure: unknown) => settle.reject(failure) };
}

function fakeStore(overrides: Partial<FingerprintListStore> = {}) {
  return {
    listFingerprints: vi.fn(async () => [thumb, index]),
    getBioSensorInfo: vi.fn(async () => sensor),
    setFingerprintName: vi.fn(async () => {}),
    removeFingerprint: vi.fn(async () => {}),
    refreshPinRetries: vi.fn(async () => 7),
    ...overrides,
  };
}

describe('fingerprint list', () => {
  beforeEach(() => {
    createAppI18n('en');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });

  async function unlocked(overrides: Partial<FingerprintListStore> = {}) {
    const store = fakeStore(overrides);
    const alert = useFeedbackAlert();
    const list = useFingerprintList(store, alert);
    list.pin.value = '1234';
    await list.unlock();
    return { store, alert, list };
  }

  it('refuses an empty PIN without asking the key', async () => {
    const store = fakeStore();
    const alert = useFeedbackAlert();
    const list = useFingerprintList(store, alert);
    await list.unlock();
    expect(store.listFingerprints).not.toHaveBeenCalled();
    expect([alert.type, alert.message]).toEqual(['error', 'Enter Your PIN']);
  });

  it('unlocks with the list and the sensor', async () => {
    const { store, list } = await unlocked();
    expect(store.listFingerprints).toHaveBeenCalledWith('1234');
    expect([list.unlocked.value, list.fingerprints.value, list.sensorInfo.value]).toEqual([true, [thumb, index], sensor]);
  });

  it('stays at the prompt after a wrong PIN and reads the retries again', async () => {
    const { store, alert, list } = await unlocked({ listFingerprints: vi.fn(async () => Promise.reject(wrongPin)) });
    expect(list.unlocked.value).toBe(false);
    expect(console.error).toHaveBeenCalledWith('PIN authentication failed:', wrongPin);
    expect(alert.message).toBe('Incorrect PIN. Please check your remaining retry attempts.');
    expect(store.refreshPinRetries).toHaveBeenCalledTimes(1);
    expect(list.loading.value).toBe(false);
  });

  it('does without the sensor when it cannot be read', async () => {
    const { list } = await unlocked({ getBioSensorInfo: vi.fn(async () => Promise.reject('0x01 CTAP1_ERR_INVALID_COMMAND')) });
    expect([list.unlocked.value, list.sensorInfo.value]).toEqual([true, null]);
    expect(console.warn).toHaveBeenCalledWith('[Bio] Optional bio sensor info fetch skipped:', '0x01 CTAP1_ERR_INVALID_COMMAND');
  });

  it('renames with the trimmed name and shows it without a reload', async () => {
    const { store, alert, list } = await unlocked();
    list.startEditing(index);
    expect(list.editedName.value).toBe('指紋 2');
    list.editedName.value = '  Left index\u3000';
    await list.saveName();
    expect(store.setFingerprintName).toHaveBeenCalledWith('0a02', 'Left index', '1234');
    expect(store.listFingerprints).toHaveBeenCalledTimes(1);
    expect(list.fingerprints.value).toEqual([thumb, { templateId: '0a02', friendlyName: 'Left index' }]);
    expect([list.editingId.value, alert.type, alert.message]).toEqual([null, 'success', 'Left index']);
  });

  it('does nothing for a blank name', async () => {
    const { store, list } = await unlocked();
    list.startEditing(thumb);
    list.editedName.value = ' \u3000';
    await list.saveName();
    expect(store.setFingerprintName).not.toHaveBeenCalled();
    expect(list.editingId.value).toBe('0a01');
  });

  it('keeps the field open when a rename fails', async () => {
    const { alert, list } = await unlocked({ setFingerprintName: vi.fn(async () => Promise.reject('タスク実行エラー: x')) });
    list.startEditing(thumb);
    list.editedName.value = 'New';
    await list.saveName();
    expect(console.error).toHaveBeenCalledWith('Failed to rename fingerprint:', 'タスク実行エラー: x');
    expect([list.editingId.value, list.savingName.value, alert.message]).toEqual(['0a01', false, 'タスク実行エラー: x']);
  });

  it('removes after the confirmation, reloads and keeps the removed name shown', async () => {
    const { store, alert, list } = await unlocked();
    vi.mocked(store.listFingerprints).mockResolvedValueOnce([index]);
    list.askRemoval(thumb);
    await list.confirmRemoval();
    expect(store.removeFingerprint).toHaveBeenCalledWith('0a01', '1234');
    expect(list.fingerprints.value).toEqual([index]);
    expect([list.removalTarget.value, alert.type, alert.message]).toEqual([null, 'success', 'Thumb']);
  });

  it('keeps the removal target when the key refuses', async () => {
    const { store, alert, list } = await unlocked({ removeFingerprint: vi.fn(async () => Promise.reject(wrongPin)) });
    list.askRemoval(thumb);
    await list.confirmRemoval();
    expect(console.error).toHaveBeenCalledWith('Failed to remove fingerprint:', wrongPin);
    expect(store.listFingerprints).toHaveBeenCalledTimes(1);
    expect([list.removalTarget.value, alert.type]).toEqual([thumb, 'error']);
  });

  it('keeps the list shown when a reload fails, and reads the retries again', async () => {
    const { store, alert, list } = await unlocked();
    vi.mocked(store.listFingerprints).mockRejectedValueOnce(wrongPin);
    await list.load();
    expect([list.unlocked.value, list.fingerprints.value, alert.type]).toEqual([true, [thumb, index], 'error']);
    expect(store.refreshPinRetries).toHaveBeenCalledTimes(1);
  });

  // The dialog closed and opened again while a request was under way: its
  // late answer belongs to the earlier opening.
  type List = ReturnType<typeof useFingerprintList>;
  it.each([
    ['the list', 'listFingerprints', (list: List) => list.unlock(), true],
    ['a wrong PIN', 'listFingerprints', (list: List) => list.unlock(), false],
    ['a rename', 'setFingerprintName', async (list: List) => (await list.unlock(), list.startEditing(thumb), list.saveName()), true],
    ['a removal', 'removeFingerprint', async (list: List) => (await list.unlock(), list.askRemoval(thumb), list.confirmRemoval()), true],
  ] as const)('opens afresh although %s is answered after the dialog opened again', async (_name, action, request, succeeds) => {
    const held = heldAnswer();
    const store = fakeStore({ [action]: held.answer });
    const alert = useFeedbackAlert();
    const list = useFingerprintList(store, alert);
    list.pin.value = '1234';
    const pending = request(list);
    await flushPromises();
    list.reset();
    if (succeeds) held.resolve([thumb]);
    else held.reject(wrongPin);
    await pending;
    expect([list.unlocked.value, list.fingerprints.value, list.sensorInfo.value, list.loading.value]).toEqual([false, [], null, false]);
    expect([list.savingName.value, list.removing.value, alert.message]).toEqual([false, false, null]);
    expect(store.refreshPinRetries).not.toHaveBeenCalled();
  });
});
