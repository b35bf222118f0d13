import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { reactive, ref } from 'vue';
import { flushPromises } from '@vue/test-utils';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { createAppI18n, setLocale } from '../../../i18n';
import type { BioSensorInfo, FingerprintEntry } from '../../../api/fingerprint-types';
import { completedShownMs, useEnrollment } from './useEnrollment';

const cancelledText = '指紋登録がキャンセルされました。';

function progress(overrides: Record<string, unknown> = {}) {
  return {
    phase: 'waiting_touch',
    remainingSamples: 3,
    totalSamples: 4,
    message: 'センサーに指をタッチしてください',
    sampleStatus: 0,
    templateId: null,
    ...overrides,
  };
}

// A device store whose enrolment command stays open until the test settles it.
function fakeStore() {
  let settle = { resolve: (_entry: FingerprintEntry) => {}, reject: (_failure: unknown) => {} };
  const store = reactive({
    isEnrollingBio: false,
    startBioEnroll: vi.fn((_pin: string, _name: string | null) => {
      store.isEnrollingBio = true;
      return new Promise<FingerprintEntry>((resolve, reject) => (settle = { resolve, reject })).finally(() => {
        store.isEnrollingBio = false;
      });
    }),
    cancelBioEnroll: vi.fn(async () => {}),
  });
  return { store, finish: (entry: FingerprintEntry) => settle.resolve(entry), fail: (text: string) => settle.reject(text) };
}

describe('fingerprint enrolment', () => {
  let backEnd: FakeBackEnd;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    createAppI18n('en');
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    restoreWebViewTransport();
  });

  function setUp(sensor: BioSensorInfo | null = { fingerprintKind: 'touch', maxCaptureSamples: 5, maxNameLength: 15 }) {
    const fake = fakeStore();
    const alert = useFeedbackAlert();
    const reloadList = vi.fn(async (_keepMessage: boolean) => {});
    const enrolment = useEnrollment(fake.store, { pin: ref('1234'), sensorInfo: ref(sensor), alert, reloadList });
    return { ...fake, alert, reloadList, enrolment };
  }

  async function started(sensor?: BioSensorInfo | null) {
    const setup = setUp(sensor);
    setup.enrolment.openPanel();
    setup.enrolment.name.value = '  Right thumb　';
    const running = setup.enrolment.start();
    await flushPromises();
    return { ...setup, running };
  }

  it.each([
    [{ fingerprintKind: 'touch', maxCaptureSamples: 5, maxNameLength: 0 } as const, 5],
    [{ fingerprintKind: 'swipe', maxCaptureSamples: 0, maxNameLength: 0 } as const, 4],
    [null, 4],
  ])('opens the panel with the samples of the sensor %j: %i', (sensor, samples) => {
    const { enrolment } = setUp(sensor);
    enrolment.openPanel();
    expect(enrolment.panelOpen.value).toBe(true);
    expect(enrolment.inSetup.value).toBe(true);
    expect([enrolment.remaining.value, enrolment.total.value, enrolment.percent.value]).toEqual([samples, samples, 0]);
  });

  it('sends the trimmed name, or none for a blank one', async () => {
    const { store } = await started();
    expect(store.startBioEnroll).toHaveBeenCalledWith('1234', 'Right thumb');
    const blank = setUp();
    blank.enrolment.openPanel();
    blank.enrolment.name.value = ' \u3000 ';
    void blank.enrolment.start();
    await flushPromises();
    expect(blank.store.startBioEnroll).toHaveBeenCalledWith('1234', null);
  });

  // The guidance after each sample: nothing for a good one, our text for a
  // status we know, the back end's message for any other.
  it.each([
    [0, ''],
    [1, 'Fingerprint was too high. Please center your finger.'],
    [2, 'Fingerprint was too low. Please center your finger.'],
    [3, 'Fingerprint was too far left. Please center your finger.'],
    [4, 'Fingerprint was too far right. Please center your finger.'],
    [5, 'Lifted finger too fast. Hold it until prompted.'],
    [6, 'Lifted finger too slow.'],
    [7, 'Poor fingerprint quality. Press a little more firmly.'],
    [8, 'Fingerprint was too skewed. Keep your finger straight.'],
    [9, 'Contact area was too small. Cover more sensor area.'],
    [10, 'Failed to merge capture samples. Please try touching again.'],
    [11, 'This fingerprint is already enrolled.'],
    [12, 'センサーに指をタッチしてください'],
    [13, 'No touch activity detected. Timed out.'],
    [14, 'Finger not lifted. Please lift your finger before touching again.'],
    [255, 'センサーに指をタッチしてください'],
  ])('sample status %i gives the guidance %j', async (sampleStatus, guidance) => {
    const { enrolment } = await started();
    backEnd.emit('bio-enroll-progress', progress({ sampleStatus: 7 }));
    backEnd.emit('bio-enroll-progress', progress({ sampleStatus }));
    expect(enrolment.feedback.value).toBe(guidance);
  });

  it('speaks the language chosen while the enrolment runs', async () => {
    const { enrolment } = await started();
    backEnd.emit('bio-enroll-progress', progress({ sampleStatus: 2 }));
    setLocale('ja');
    expect(enrolment.feedback.value).toBe('指の位置が低すぎます。もう少し中央に置いてください。');
  });

  it.each([
    ['the phase and the samples', progress({ phase: 'lift_finger', remainingSamples: 2, totalSamples: 5 }), ['lift_finger', 2, 5, 60]],
    ['a total of 0 keeps the total', progress({ remainingSamples: 1, totalSamples: 0 }), ['waiting_touch', 1, 5, 80]],
    ['more remaining than in all', progress({ remainingSamples: 9, totalSamples: 5 }), ['waiting_touch', 9, 5, 0]],
    ['the end', progress({ phase: 'completed', remainingSamples: 0, totalSamples: 5 }), ['completed', 0, 5, 100]],
    ['a third done rounds', progress({ remainingSamples: 2, totalSamples: 3 }), ['waiting_touch', 2, 3, 33]],
    ['a half rounds up', progress({ remainingSamples: 1, totalSamples: 8 }), ['waiting_touch', 1, 8, 88]],
  ])('follows the events: %s', async (_name, event, [phase, remaining, total, percent]) => {
    const { enrolment } = await started();
    backEnd.emit('bio-enroll-progress', event);
    expect([enrolment.phase.value, enrolment.remaining.value, enrolment.total.value, enrolment.percent.value]).toEqual([
      phase,
      remaining,
      total,
      percent,
    ]);
  });

  it('completes: success shown over the reload, the list back after a moment', async () => {
    vi.useFakeTimers();
    const { enrolment, finish, alert, reloadList, running } = await started();
    backEnd.emit('bio-enroll-progress', progress({ phase: 'completed', remainingSamples: 0 }));
    finish({ templateId: '0a1b', friendlyName: 'Right thumb' });
    await running;
    expect(enrolment.phase.value).toBe('completed');
    expect(reloadList).toHaveBeenCalledWith(true);
    expect(alert.message).toBe("Fingerprint 'Right thumb' enrolled successfully.");
    vi.advanceTimersByTime(completedShownMs - 1);
    expect(enrolment.panelOpen.value).toBe(true);
    vi.advanceTimersByTime(1);
    expect(enrolment.panelOpen.value).toBe(false);
    expect(enrolment.name.value).toBe('');
    // The subscription has ended with the enrolment.
    backEnd.emit('bio-enroll-progress', progress({ remainingSamples: 1 }));
    expect(enrolment.remaining.value).toBe(0);
  });

  it('lets an enrolment closed with the dialog complete late without closing the next panel', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { enrolment, finish, reloadList, running } = await started();
    let reloaded = () => {};
    reloadList.mockImplementationOnce(() => new Promise<void>((resolve) => (reloaded = resolve)));
    finish({ templateId: '0a1b', friendlyName: 'Right thumb' });
    await flushPromises();
    enrolment.reset();
    enrolment.openPanel();
    reloaded();
    await running;
    vi.advanceTimersByTime(completedShownMs);
    expect(enrolment.panelOpen.value).toBe(true);
  });

  it('fails: the error shown, the panel open at the touch prompt until cancelled', async () => {
    const { enrolment, fail, alert, running } = await started();
    fail('規定回数内に指紋の登録が完了しませんでした。再度お試しください。');
    await running;
    expect(console.error).toHaveBeenCalledWith('Bio enrollment failed:', '規定回数内に指紋の登録が完了しませんでした。再度お試しください。');
    expect([alert.type, alert.message]).toEqual(['error', '規定回数内に指紋の登録が完了しませんでした。再度お試しください。']);
    expect([enrolment.phase.value, enrolment.panelOpen.value]).toEqual(['failed', true]);
  });

  it('cancels: back to the list at once, the cancellation shown when the command ends', async () => {
    const { enrolment, store, fail, alert, running } = await started();
    await enrolment.cancel();
    expect(store.cancelBioEnroll).toHaveBeenCalledTimes(1);
    expect(enrolment.panelOpen.value).toBe(false);
    backEnd.emit('bio-enroll-progress', progress({ remainingSamples: 1 }));
    expect(enrolment.remaining.value).toBe(5);
    fail(cancelledText);
    await running;
    expect(alert.message).toBe(cancelledText);
  });

  it('cancels an enrolment left running when the dialog closes, and ignores its end', async () => {
    const { enrolment, store, fail, alert, running } = await started();
    enrolment.dispose();
    expect(store.cancelBioEnroll).toHaveBeenCalledTimes(1);
    expect(enrolment.panelOpen.value).toBe(false);
    fail(cancelledText);
    await running;
    expect(alert.message).toBeNull();
    expect(enrolment.phase.value).toBe('waiting_touch');
  });

  it('sends no cancel when the dialog closes without an enrolment', () => {
    const { enrolment, store } = setUp();
    enrolment.openPanel();
    enrolment.dispose();
    expect(store.cancelBioEnroll).not.toHaveBeenCalled();
  });

  it('starts no new enrolment until the cancelled one has ended', async () => {
    const { enrolment, store, fail, running } = await started();
    enrolment.dispose();
    enrolment.openPanel();
    expect(enrolment.canStart.value).toBe(false);
    await enrolment.start();
    expect(store.startBioEnroll).toHaveBeenCalledTimes(1);
    fail(cancelledText);
    await running;
    expect(enrolment.canStart.value).toBe(true);
  });
});
