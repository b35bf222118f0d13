import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { reactive } from 'vue';
import { flushPromises } from '@vue/test-utils';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import { events } from '../../../api/events';
import type { DeviceInfo } from '../../../api/device-info';
import { useKeyStore } from '../../../stores/keyStore';
import { deviceStoreHarness, type DeviceStoreHarness } from '../../../test-support/device-store-harness';
import { infoWith, statusWith } from '../../../test-support/device-fixtures';
import { assetTemplate, recordWith } from '../../../test-support/ledger-fixtures';
import { useSetupWizard } from './useSetupWizard';
import { reregisterCandidates } from './wizard-steps';

const newKey = infoWith({ hasPin: false, minPinLength: null, aaguid: 'aaaaaaaa-0000-0000-0000-000000000001' });

describe('setup wizard', () => {
  let harness: DeviceStoreHarness;

  beforeEach(() => (harness = deviceStoreHarness()));
  afterEach(() => harness.end());

  async function opened(info: DeviceInfo = newKey, prepare: (ledger: ReturnType<typeof useKeyStore>) => void = () => {}) {
    let current = info;
    harness.backEnd
      .handle('set_pin', () => {
        current = { ...current, hasPin: true };
        return null;
      })
      .handle('get_registered_keys', () => [])
      .handle('get_bio_sensor_info', () => ({ fingerprintKind: 'touch', maxCaptureSamples: 3, maxNameLength: 15 }));
    const device = await harness.start(statusWith(['/dev/hidraw0']), info);
    harness.backEnd.handle('get_device_info', () => current);
    const ledger = useKeyStore();
    prepare(ledger);
    const alert = useFeedbackAlert();
    const wizard = reactive(useSetupWizard(device, ledger, alert));
    wizard.open();
    return { wizard, alert, ledger };
  }

  async function pinSet(wizard: Awaited<ReturnType<typeof opened>>['wizard']) {
    wizard.next();
    Object.assign(wizard.pinForm, { newPin: '1234', confirmation: '1234' });
    await wizard.submitPin();
  }

  it.each([
    ['a key without a sensor', false, ['welcome', 'pin', 'register', 'done']],
    ['a key with a sensor', true, ['welcome', 'pin', 'fingerprint', 'register', 'done']],
  ])('has the steps of %s', async (_name, supportsBio, steps) => {
    const { wizard } = await opened({ ...newKey, supportsBio });
    expect(wizard.steps).toEqual(steps);
  });

  it.each([
    ['three characters', '123', '', 'setupWizard.pin.tooShort', { min: 4 }],
    ['64 ASCII characters', 'a'.repeat(64), '', 'setupWizard.pin.tooLong', undefined],
    ['22 three-byte characters', 'あ'.repeat(22), '', 'setupWizard.pin.tooLong', undefined],
    ['two different entries', '1234', '1235', 'setupWizard.pin.mismatch', undefined],
  ])('says so of %s', async (_name, newPin, confirmation, key, values) => {
    const { wizard } = await opened();
    Object.assign(wizard.pinForm, { newPin, confirmation });
    expect(wizard.pinMessage).toEqual(values ? { key, values } : { key });
    expect(wizard.pinReady).toBe(false);
  });

  it('sets the PIN, registers a new record with it and ends on the summary', async () => {
    const { wizard } = await opened(newKey, (ledger) => (ledger.ledgerTemplate = assetTemplate));
    harness.backEnd.handle('register_key', (args) => ({ record: recordWith({ id: 'n1', nickname: String(args.nickname) }), isAlreadyRegistered: false }));
    await pinSet(wizard);
    expect(harness.backEnd.calls.find((call) => call.cmd === 'set_pin')?.args).toEqual({ pin: '1234' });
    expect([wizard.step, wizard.pinForm.newPin, wizard.choice.mode]).toEqual(['register', '', 'new']);

    wizard.record.nickname = '  Desk key ';
    await wizard.register();
    expect(wizard.step).toBe('register');
    wizard.record.customValues.asset = 'A-1';
    await wizard.register();
    expect(harness.backEnd.calls.find((call) => call.cmd === 'register_key')?.args).toMatchObject({
      nickname: 'Desk key',
      pin: '1234',
      tags: [],
      allowTouchOnly: false,
      customFields: { asset: 'A-1', spare: true },
    });
    expect([wizard.step, wizard.registeredName, wizard.reregistered]).toEqual(['done', 'Desk key', false]);
  });

  it('takes an answer that the key is registered already as its registration', async () => {
    const { wizard } = await opened();
    harness.backEnd.handle('register_key', () => ({ record: recordWith({ id: 'old', nickname: 'Old name' }), isAlreadyRegistered: true }));
    await pinSet(wizard);
    await wizard.register();
    expect([wizard.step, wizard.registeredName]).toEqual(['done', 'Old name']);
  });

  it('starts in the re-registration of the record the reset wizard remembered', async () => {
    const reset = recordWith({ id: 'reset', nickname: 'Reset key', aaguid: newKey.aaguid });
    const other = recordWith({ id: 'other', nickname: 'Other', lastConnectedAt: '2026-05-01T00:00:00+00:00' });
    const { wizard } = await opened(newKey, (ledger) => {
      ledger.registeredKeys = [other, reset, recordWith({ id: 'u2f', protocol: 'u2f' })];
      ledger.resetRecordId = 'reset';
    });
    expect(wizard.candidates.map((record) => record.id)).toEqual(['reset', 'other']);
    expect([wizard.choice.mode, wizard.chosen?.id]).toEqual(['reregister', 'reset']);
    harness.backEnd.handle('reregister_key', () => reset);
    await pinSet(wizard);
    await wizard.register();
    expect(harness.backEnd.calls.find((call) => call.cmd === 'reregister_key')?.args).toEqual({ recordId: 'reset', pin: '1234', allowModelMismatch: false });
    expect([wizard.step, wizard.registeredName, wizard.reregistered]).toEqual(['done', 'Reset key', true]);
  });

  it('keeps a failed registration on its step with every input', async () => {
    const { wizard, alert } = await opened();
    harness.backEnd.handle('register_key', () => Promise.reject('TEMPLATE_INVALID: 「Asset」は必須の項目です。'));
    await pinSet(wizard);
    wizard.record.memo = 'kept';
    await wizard.register();
    expect([wizard.step, wizard.record.memo, alert.type]).toEqual(['register', 'kept', 'error']);
  });

  it('enrols fingerprints with the PIN set here, following the progress, and shows no error for a cancel', async () => {
    const { wizard, alert } = await opened({ ...newKey, supportsBio: true });
    let finish: (entry: unknown) => void = () => {};
    let fail: (text: string) => void = () => {};
    harness.backEnd
      .handle('start_bio_enroll', () => new Promise((resolve, reject) => ((finish = resolve), (fail = reject))))
      .handle('cancel_bio_enroll', () => {
        fail('指紋登録がキャンセルされました。');
        return null;
      });
    await pinSet(wizard);
    expect(wizard.step).toBe('fingerprint');

    wizard.enrolment.name = ' Left thumb ';
    const enrolling = wizard.enrolment.enrol();
    await flushPromises();
    expect([wizard.enrolment.total, wizard.enrolment.remaining, wizard.busy]).toEqual([3, 3, true]);
    harness.backEnd.emit(events.bioEnrollProgress, { phase: 'lift_finger', remainingSamples: 1, totalSamples: 3, message: '', sampleStatus: 0, templateId: null });
    expect(wizard.enrolment.percent).toBe(67);
    finish({ templateId: '01', friendlyName: 'Left thumb' });
    await enrolling;
    expect(harness.backEnd.calls.find((call) => call.cmd === 'start_bio_enroll')?.args).toEqual({ pin: '1234', friendlyName: 'Left thumb' });
    expect(wizard.enrolment.enrolledNames).toEqual(['Left thumb']);

    const second = wizard.enrolment.enrol();
    await flushPromises();
    alert.clear();
    await wizard.enrolment.cancel();
    await second;
    expect([alert.message, wizard.enrolment.enrolledNames, wizard.busy]).toEqual([null, ['Left thumb'], false]);

    const fetchesBefore = harness.commandNames().filter((name) => name === 'get_device_info').length;
    expect(wizard.leave()).toBe(true);
    expect(wizard.setPin).toBe('');
    expect(harness.commandNames().filter((name) => name === 'get_device_info').length).toBe(fetchesBefore + 1);
  });

  it('orders the records to keep: the reset one, the same model, another model, newest first', () => {
    const aaguid = 'aaaaaaaa-0000-0000-0000-000000000001';
    const records = [
      recordWith({ id: 'other-old', aaguid: 'bbbbbbbb-0000-0000-0000-000000000002', lastConnectedAt: '2026-01-01T00:00:00+00:00' }),
      recordWith({ id: 'same-old', aaguid, lastConnectedAt: '2026-01-01T00:00:00+00:00' }),
      recordWith({ id: 'no-model', aaguid: '', lastConnectedAt: '2026-04-01T00:00:00+00:00' }),
      recordWith({ id: 'reset', aaguid: 'bbbbbbbb-0000-0000-0000-000000000002' }),
      recordWith({ id: 'other-new', aaguid: 'bbbbbbbb-0000-0000-0000-000000000002', lastConnectedAt: '2026-06-01T00:00:00+00:00' }),
    ];
    expect(reregisterCandidates(records, 'reset', aaguid).map((record) => record.id)).toEqual(['reset', 'no-model', 'same-old', 'other-new', 'other-old']);
  });
});
