import { describe, expect, it } from 'vitest';
import { canSubmit, inlinePinMessage, pinModeOf, retriesAreLow, submitRefusal, type PinMode } from './pin-rules';

const fields = (newPin: string, confirmation: string, currentPin = '') => ({ currentPin, newPin, confirmation });

describe('PIN dialog rules', () => {
  it.each([
    ['', '', null],
    ['1', '', 'pinModal.errorMinLength'],
    ['123', '', 'pinModal.errorMinLength'],
    ['123', '999', 'pinModal.errorMinLength'],
    ['1234', '', null],
    ['1234', '123', 'pinModal.errorMismatch'],
    ['1234', '12345', 'pinModal.errorMismatch'],
    ['1234', '1234', null],
    // Two characters outside the BMP are four UTF-16 code units.
    ['😀😀', '😀😀', null],
    ['😀1', '', 'pinModal.errorMinLength'],
  ])('new PIN %j with confirmation %j shows %s while typing', (newPin, confirmation, message) => {
    expect(inlinePinMessage(fields(newPin, confirmation))).toBe(message);
  });

  it.each<[PinMode, ReturnType<typeof fields>, string | null]>([
    ['set', fields('', ''), 'pinModal.errorMinLength'],
    ['set', fields('123', '123'), 'pinModal.errorMinLength'],
    ['set', fields('1234', '4321'), 'pinModal.errorMismatch'],
    ['set', fields('1234', '1234'), null],
    ['change', fields('1234', '1234'), 'pinModal.errorCurrentRequired'],
    ['change', fields('123', '123'), 'pinModal.errorMinLength'],
    ['change', fields('1234', '1234', '0000'), null],
  ])('in %s mode, %j is refused with %s', (mode, typed, refusal) => {
    expect(submitRefusal(mode, typed)).toBe(refusal);
    expect(canSubmit(mode, typed)).toBe(refusal === null);
  });

  it('cannot submit before the confirmation is typed', () => {
    expect(canSubmit('set', fields('1234', ''))).toBe(false);
  });

  it.each([
    [true, 'change'],
    [false, 'set'],
    [undefined, 'set'],
  ])('a key whose hasPin is %s is in %s mode', (hasPin, mode) => {
    expect(pinModeOf(hasPin)).toBe(mode);
  });

  it.each([
    [null, false],
    [0, true],
    [3, true],
    [4, false],
    [8, false],
  ])('retries %s are low: %s', (retries, low) => {
    expect(retriesAreLow(retries)).toBe(low);
  });
});
