import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import type { DeviceInfo } from '../../../api/device-info';
import { keyDialogHarness, type KeyDialogHarness } from '../../../test-support/key-dialog-harness';
import { keyModel } from '../../../test-support/key-model';
import BioManagementModal from './BioManagementModal.vue';

const markupName = '<img src=x onerror=alert(1)>';
const bioKey: Partial<DeviceInfo> = { supportsBio: true, productName: markupName };

describe('BioManagementModal', () => {
  let harness: KeyDialogHarness | null = null;
  let wrapper: VueWrapper;
  let settleEnrolment: { resolve: (entry: unknown) => void; reject: (text: string) => void };

  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => {
    harness?.end();
    harness = null;
    vi.useRealTimers();
  });

  async function opened(info: Partial<DeviceInfo> = bioKey, pin: string | null = '1234') {
    harness = await keyDialogHarness(keyModel({ pin, retries: 3 }), info);
    harness.backEnd
      .handle('list_fingerprints', () => [{ templateId: '0a01', friendlyName: markupName }])
      .handle('set_fingerprint_name', () => null)
      .handle('start_bio_enroll', () => new Promise((resolve, reject) => (settleEnrolment = { resolve, reject })))
      .handle('cancel_bio_enroll', () => null);
    wrapper = harness.mount(BioManagementModal);
    await flushPromises();
    return wrapper;
  }

  const byTestId = (id: string) => wrapper.find(`[data-testid="${id}"]`);
  const view = () => wrapper.find('[data-view]').attributes('data-view');

  async function unlocked(sensor: () => unknown = () => ({ fingerprintKind: 'touch', maxCaptureSamples: 4, maxNameLength: 0 })) {
    await opened();
    harness!.backEnd.handle('get_bio_sensor_info', sensor);
    await byTestId('bio-pin').setValue('1234');
    await byTestId('bio-pin-prompt').trigger('submit');
    await flushPromises();
  }

  async function enrolling() {
    await unlocked();
    await byTestId('bio-add').trigger('click');
    await byTestId('bio-enrol-name').setValue('Thumb');
    await byTestId('bio-enrol-start').trigger('click');
    await flushPromises();
  }

  it.each([
    ['a key without a sensor', { supportsBio: false }, '1234', 'unsupported'],
    ['a key without a PIN', { supportsBio: true }, null, 'pinNeeded'],
    ['a key with both', { supportsBio: true }, '1234', 'pin'],
  ])('opens for %s at the view %s', async (_name, info, pin, expected) => {
    await opened(info, pin);
    expect(view()).toBe(expected);
  });

  it('names the key without a sensor as text', async () => {
    await opened({ supportsBio: false, productName: markupName });
    expect(byTestId('bio-unsupported').text()).toContain(`'${markupName}'`);
    expect(wrapper.find('img').exists()).toBe(false);
  });

  it('asks for the PIN dialog after closing itself', async () => {
    await opened({ supportsBio: true }, null);
    await byTestId('bio-set-pin').trigger('click');
    expect(Object.keys(wrapper.emitted())).toEqual(expect.arrayContaining(['close', 'open-pin-setup']));
  });

  it('shows the retries at the prompt, in red with a warning from three down', async () => {
    await opened();
    expect(document.activeElement).toBe(byTestId('bio-pin').element);
    expect(byTestId('bio-pin-retries').attributes('data-low')).toBe('true');
    expect(byTestId('bio-pin-retry-warning').exists()).toBe(true);
  });

  it('takes the PIN only once one is typed', async () => {
    await opened();
    const unlockDisabled = () => byTestId('bio-unlock').attributes('disabled') !== undefined;
    expect(unlockDisabled()).toBe(true);
    await byTestId('bio-pin').setValue('1');
    expect(unlockDisabled()).toBe(false);
  });

  // The sensor line: its kind, the samples an enrolment takes, and whether
  // the names stay on this computer; a sensor that cannot be read is standard.
  it.each([
    [{ fingerprintKind: 'touch', maxCaptureSamples: 5, maxNameLength: 0 }, ['Touch', 'Touches Required: 5', true]],
    [{ fingerprintKind: 'swipe', maxCaptureSamples: 3, maxNameLength: 15 }, ['Swipe', 'Touches Required: 3', false]],
    [{ fingerprintKind: 'unknown', maxCaptureSamples: 4, maxNameLength: 15 }, ['Standard', 'Touches Required: 4', false]],
    ['0x01 CTAP1_ERR_INVALID_COMMAND', ['Standard', 'Touches Required: ?', false]],
  ])('describes the sensor %j as %j', async (sensor, [kind, touches, namesHere]) => {
    await unlocked(() => {
      if (typeof sensor === 'string') throw sensor;
      return sensor;
    });
    expect([byTestId('bio-sensor-kind').text(), byTestId('bio-required-touches').text()]).toEqual([kind, touches]);
    expect(byTestId('bio-local-names').exists()).toBe(namesHere);
  });

  it('lists the fingerprints behind the PIN, names as text', async () => {
    await unlocked();
    expect(document.activeElement).toBe(byTestId('bio-add').element);
    expect(harness!.backEnd.calls.find((call) => call.cmd === 'list_fingerprints')?.args).toEqual({ pin: '1234' });
    expect(view()).toBe('list');
    expect(byTestId('bio-row-name').text()).toBe(markupName);
    expect(wrapper.find('img').exists()).toBe(false);
    expect(byTestId('bio-local-names').exists()).toBe(true);
  });

  it('guides the enrolment from the events', async () => {
    await enrolling();
    expect(harness!.backEnd.calls.find((call) => call.cmd === 'start_bio_enroll')?.args).toEqual({ pin: '1234', friendlyName: 'Thumb' });
    harness!.backEnd.emit('bio-enroll-progress', {
      phase: 'waiting_touch', remainingSamples: 3, totalSamples: 4, message: 'センサーに指をタッチしてください', sampleStatus: 2, templateId: null,
    });
    await flushPromises();
    expect(byTestId('bio-enrol-feedback').text()).toBe('Fingerprint was too low. Please center your finger.');
    expect(byTestId('bio-enrol-progress').attributes('aria-valuenow')).toBe('25');
    harness!.backEnd.emit('bio-enroll-progress', {
      phase: 'lift_finger', remainingSamples: 2, totalSamples: 4, message: '一度指を離してから、再度タッチしてください', sampleStatus: 0, templateId: null,
    });
    await flushPromises();
    expect(byTestId('bio-enrol-feedback').exists()).toBe(false);
    expect(byTestId('bio-enrol-prompt').text()).toBe('Lift your finger off the sensor');
  });

  it('shows the new fingerprint when done, then the list again', async () => {
    await enrolling();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    settleEnrolment.resolve({ templateId: '0a02', friendlyName: 'Thumb' });
    await flushPromises();
    expect(byTestId('bio-enrol-panel').attributes('data-phase')).toBe('completed');
    expect(byTestId('bio-alert').text()).toBe("Fingerprint 'Thumb' enrolled successfully.");
    vi.advanceTimersByTime(1500);
    await flushPromises();
    expect(view()).toBe('list');
    expect(byTestId('bio-alert').text()).toBe("Fingerprint 'Thumb' enrolled successfully.");
  });

  it.each([
    ['the close cross', async () => byTestId('dialog-close-cross').trigger('click')],
    ['the frame closing it', async () => wrapper.setProps({ isOpen: false })],
  ])('cancels a running enrolment when closed by %s', async (_name, closeIt) => {
    await enrolling();
    await closeIt();
    await flushPromises();
    expect(harness!.commandNames()).toContain('cancel_bio_enroll');
  });

  it('sends no cancel when closed with no enrolment running', async () => {
    await unlocked();
    await byTestId('bio-close').trigger('click');
    expect(harness!.commandNames()).not.toContain('cancel_bio_enroll');
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it.each([
    ['start the enrolment', 'bio-add', 'bio-enrol-name', 'start_bio_enroll'],
    ['save a name', 'bio-row-edit', 'bio-name-field', 'set_fingerprint_name'],
  ])('takes the focus to the field to %s, whose Enter does not act while an input method confirms', async (_name, opener, fieldId, command) => {
    await unlocked();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await byTestId(opener).trigger('click');
    await flushPromises();
    const field = byTestId(fieldId);
    expect(document.activeElement).toBe(field.element);
    await field.trigger('compositionstart');
    await field.trigger('compositionend');
    await field.trigger('keydown', { key: 'Enter' });
    expect(harness!.commandNames()).not.toContain(command);
    vi.advanceTimersByTime(100);
    await field.trigger('keydown', { key: 'Enter' });
    expect(harness!.commandNames()).toContain(command);
  });

  it('steps back with Escape: out of a rename first, then out of the dialog', async () => {
    await unlocked();
    await byTestId('bio-row-edit').trigger('click');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    await flushPromises();
    expect(byTestId('bio-name-field').exists()).toBe(false);
    expect(wrapper.emitted('close')).toBeUndefined();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(wrapper.emitted('close')).toHaveLength(1);
  });
});
