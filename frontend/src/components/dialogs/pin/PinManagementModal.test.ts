import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, type VueWrapper } from '@vue/test-utils';
import { keyDialogHarness, type KeyDialogHarness } from '../../../test-support/key-dialog-harness';
import { keyModel, type KeyModel } from '../../../test-support/key-model';
import { compositionSettleMs } from './ime-guard';
import PinManagementModal from './PinManagementModal.vue';

let harness: KeyDialogHarness;
let wrapper: VueWrapper;
afterEach(() => harness.end());

async function openFor(key: KeyModel) {
  harness = await keyDialogHarness(key);
  wrapper = harness.mount(PinManagementModal);
  await flushPromises();
}

const byTestId = (testId: string) => wrapper.find(`[data-testid="${testId}"]`);
const submitButton = () => byTestId('pin-submit').element as HTMLButtonElement;

async function type(fields: Record<string, string>) {
  for (const [testId, value] of Object.entries(fields)) await byTestId(testId).setValue(value);
}

// Sets a first PIN whose answer the test gives when it likes.
async function setPinAwaitingTheKey(): Promise<(value: unknown) => void> {
  let answer: (value: unknown) => void = () => {};
  await openFor(keyModel());
  harness.backEnd.handle('set_pin', () => new Promise((resolve) => (answer = resolve)));
  await type({ 'pin-new': '2468', 'pin-confirm': '2468' });
  await wrapper.find('form').trigger('submit');
  await flushPromises();
  return (value) => answer(value);
}

describe('PIN dialog', () => {
  it.each([
    [{ 'pin-new': '123', 'pin-confirm': '' }, 'PIN must be at least 4 characters.', true],
    [{ 'pin-new': '123', 'pin-confirm': '123' }, 'PIN must be at least 4 characters.', true],
    [{ 'pin-new': '1234', 'pin-confirm': '' }, null, true],
    [{ 'pin-new': '1234', 'pin-confirm': '1243' }, 'New PIN and confirmation do not match.', true],
    [{ 'pin-new': '1234', 'pin-confirm': '1234' }, null, false],
  ])('setting a PIN, %j shows %j and leaves the submit disabled: %s', async (typed, message, disabled) => {
    await openFor(keyModel());
    await type(typed);
    const inline = byTestId('pin-inline-message');
    expect(inline.exists() ? inline.text() : null).toBe(message);
    expect(submitButton().disabled).toBe(disabled);
  });

  it('sets the first PIN, shows the change title once the key has one, and closes 1.5 s later', async () => {
    const key = keyModel();
    await openFor(key);
    vi.useFakeTimers();
    expect(wrapper.find('h2').text()).toBe('Set New PIN');
    expect(byTestId('pin-current').exists()).toBe(false);
    await type({ 'pin-new': '2468', 'pin-confirm': '2468' });
    await byTestId('pin-submit').trigger('submit');
    await flushPromises();
    expect(harness.backEnd.calls.find((call) => call.cmd === 'set_pin')?.args).toEqual({ pin: '2468' });
    expect(key.pin).toBe('2468');
    expect(byTestId('pin-alert').text()).toBe('PIN configured successfully.');
    expect(wrapper.find('h2').text()).toBe('Change PIN');
    vi.advanceTimersByTime(1_499);
    expect(wrapper.emitted('close')).toBeUndefined();
    vi.advanceTimersByTime(1);
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it.each([
    [3, true, 'Retries Left: 3'],
    [1, true, 'Retries Left: 1'],
    [4, false, 'Retries Left: 4'],
    [8, false, 'Retries Left: 8'],
  ])('with %i retries left it warns: %s', async (retries, warned, counter) => {
    await openFor(keyModel({ pin: '1234', retries }));
    expect(byTestId('pin-retry-warning').exists()).toBe(warned);
    expect(byTestId('pin-dialog-retries').text()).toBe(counter);
    expect(byTestId('pin-dialog-retries').attributes('data-low')).toBe(String(warned));
  });

  it('warns of few retries only when changing a PIN: setting one risks none', async () => {
    await openFor(keyModel({ retries: 2 }));
    expect(byTestId('pin-retry-warning').exists()).toBe(false);
    expect(byTestId('pin-dialog-retries').exists()).toBe(false);
  });

  it.each([
    ['a short PIN', keyModel(), { 'pin-new': '123', 'pin-confirm': '123' }, 'PIN must be at least 4 characters.'],
    ['a differing confirmation', keyModel(), { 'pin-new': '1234', 'pin-confirm': '4321' }, 'New PIN and confirmation do not match.'],
    ['no current PIN', keyModel({ pin: '1234' }), { 'pin-new': '5678', 'pin-confirm': '5678' }, 'Current PIN is required.'],
  ])('refuses %s on submission without asking the key', async (_case, key, typed, message) => {
    await openFor(key);
    await type(typed);
    await wrapper.find('form').trigger('submit');
    await flushPromises();
    expect(byTestId('pin-alert').text()).toBe(message);
    expect(harness.commandNames().filter((name) => name === 'set_pin' || name === 'change_pin')).toEqual([]);
  });

  it('holds both buttons while the key works, and still closes from its cross', async () => {
    const answer = await setPinAwaitingTheKey();
    expect(submitButton().disabled).toBe(true);
    expect(submitButton().textContent?.trim()).toBe('Processing...');
    expect((byTestId('pin-cancel').element as HTMLButtonElement).disabled).toBe(true);
    await byTestId('dialog-close-cross').trigger('click');
    expect(wrapper.emitted('close')).toHaveLength(1);
    answer(null);
    await flushPromises();
    expect(submitButton().textContent?.trim()).toBe('Set PIN');
    expect((byTestId('pin-cancel').element as HTMLButtonElement).disabled).toBe(false);
  });

  it('does not close a second time when closed by hand before the pending close', async () => {
    await openFor(keyModel());
    vi.useFakeTimers();
    await type({ 'pin-new': '2468', 'pin-confirm': '2468' });
    await wrapper.find('form').trigger('submit');
    await flushPromises();
    vi.advanceTimersByTime(500);
    await byTestId('pin-cancel').trigger('click');
    vi.advanceTimersByTime(2_000);
    expect(wrapper.emitted('close')).toHaveLength(1);
  });

  it('neither shows nor acts on an answer that comes after it was closed and opened again', async () => {
    const answer = await setPinAwaitingTheKey();
    await byTestId('dialog-close-cross').trigger('click');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    vi.useFakeTimers();
    answer(null);
    await flushPromises();
    vi.advanceTimersByTime(2_000);
    expect(byTestId('pin-alert').exists() && byTestId('pin-alert').text()).toBeFalsy();
    expect(wrapper.emitted('close')).toHaveLength(1);
    expect(submitButton().textContent?.trim()).toBe('Set PIN');
  });

  it('shows no counter and no warning for a key that does not tell its retries', async () => {
    harness = await keyDialogHarness(keyModel({ pin: '1234' }));
    harness.backEnd.handle('get_pin_retries', () => null);
    wrapper = harness.mount(PinManagementModal);
    await flushPromises();
    expect(byTestId('pin-dialog-retries').exists()).toBe(false);
    expect(byTestId('pin-retry-warning').exists()).toBe(false);
  });

  it('reads the retries afresh each time it opens', async () => {
    await openFor(keyModel({ pin: '1234' }));
    const reads = () => harness.commandNames().filter((name) => name === 'get_pin_retries').length;
    expect(reads()).toBe(1);
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect(reads()).toBe(2);
  });

  it('keeps the fields after a wrong PIN, shows the mapped message and the retries that are left', async () => {
    const key = keyModel({ pin: '1234', retries: 4 });
    await openFor(key);
    await type({ 'pin-current': '9999', 'pin-new': '5678', 'pin-confirm': '5678' });
    await byTestId('pin-submit').trigger('submit');
    await flushPromises();
    expect(key.pin).toBe('1234');
    expect(byTestId('pin-alert').text()).toBe('Incorrect PIN. Please check your remaining retry attempts.');
    expect(byTestId('pin-dialog-retries').text()).toBe('Retries Left: 3');
    expect(byTestId('pin-retry-warning').exists()).toBe(true);
    const values = ['pin-current', 'pin-new', 'pin-confirm'].map((id) => (byTestId(id).element as HTMLInputElement).value);
    expect(values).toEqual(['9999', '5678', '5678']);
    expect(harness.consoleError).toHaveBeenCalledWith('PIN operation failed:', expect.stringContaining('0x31'));
  });

  it('changes the PIN with the current one', async () => {
    const key = keyModel({ pin: '1234' });
    await openFor(key);
    await type({ 'pin-current': '1234', 'pin-new': '5678', 'pin-confirm': '5678' });
    await byTestId('pin-submit').trigger('submit');
    await flushPromises();
    expect(key.pin).toBe('5678');
    expect(byTestId('pin-alert').text()).toBe('PIN changed successfully.');
  });

  it('moves Enter to the blank confirmation and submits from the last field once all are filled', async () => {
    const key = keyModel();
    await openFor(key);
    await type({ 'pin-new': '2468' });
    await byTestId('pin-new').trigger('keydown', { key: 'Enter' });
    expect(document.activeElement).toBe(byTestId('pin-confirm').element);
    expect(key.pin).toBeNull();
    await type({ 'pin-confirm': '2468' });
    await byTestId('pin-confirm').trigger('keydown', { key: 'Enter' });
    await flushPromises();
    expect(key.pin).toBe('2468');
  });

  it('takes no Enter while an input method composes, nor for 100 ms after', async () => {
    const key = keyModel();
    await openFor(key);
    vi.useFakeTimers();
    await type({ 'pin-new': '2468', 'pin-confirm': '2468' });
    const confirm = byTestId('pin-confirm');
    await confirm.trigger('compositionstart');
    await confirm.trigger('keydown', { key: 'Enter', isComposing: true });
    await confirm.trigger('compositionend');
    vi.advanceTimersByTime(compositionSettleMs - 1);
    await confirm.trigger('keydown', { key: 'Enter' });
    await flushPromises();
    expect(key.pin).toBeNull();
    vi.advanceTimersByTime(1);
    await confirm.trigger('keydown', { key: 'Enter' });
    await flushPromises();
    expect(key.pin).toBe('2468');
  });

  it('closes on Escape and from its cancel button', async () => {
    await openFor(keyModel());
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    await byTestId('pin-cancel').trigger('click');
    expect(wrapper.emitted('close')).toHaveLength(2);
  });

  it('starts each opening with empty, masked fields', async () => {
    await openFor(keyModel({ pin: '1234' }));
    await type({ 'pin-current': '1', 'pin-new': '2', 'pin-confirm': '3' });
    await wrapper.find('[data-testid="pin-visibility-toggle"]').trigger('click');
    expect(byTestId('pin-current').attributes('type')).toBe('text');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    const fields = ['pin-current', 'pin-new', 'pin-confirm'].map((id) => byTestId(id).element as HTMLInputElement);
    expect(fields.map((field) => [field.value, field.type])).toEqual([
      ['', 'password'],
      ['', 'password'],
      ['', 'password'],
    ]);
  });
});
