import { describe, expect, it } from 'vitest';
import { defaultKittingSettings, type KittingSettings } from './settings';
import { startProblem, type StartProblem } from './start-check';

const nothing = defaultKittingSettings();
const pinSet = { ...nothing, changePin: true };
const minimum = (minPinLength: number, changePin = true) => ({ ...nothing, changePin, setMinPinLength: true, minPinLength });
const numbering = (numbers: Partial<KittingSettings>) => ({ ...nothing, registerLedger: true, ...numbers });
const errors = (key: string, values?: StartProblem['values']): StartProblem => ({ key: `kitting.errors.${key}`, ...(values && { values }) });

type Row = [name: string, settings: KittingSettings, pin: string, confirmation: string, plugged: boolean, problem: StartProblem | null];

describe('why the bulk setup cannot start', () => {
  it.each<Row>([
    ['a plugged-in key', pinSet, '1234', '1234', true, errors('keyConnectedBeforeStart')],
    ['nothing chosen', nothing, '', '', false, errors('nothingToDo')],
    ['no PIN', pinSet, '', '', false, errors('pinRequired')],
    ['three characters', pinSet, '123', '123', false, errors('pinTooShort')],
    ['64 bytes', pinSet, 'a'.repeat(64), 'a'.repeat(64), false, errors('pinTooLong')],
    ['22 three-byte characters', pinSet, 'あ'.repeat(22), 'あ'.repeat(22), false, errors('pinTooLong')],
    ['two different entries', pinSet, '1234', '1235', false, errors('pinMismatch')],
    ['a minimum of 3', minimum(3), '1234', '1234', false, errors('minPinLengthRange')],
    ['a minimum of 64', minimum(64), 'a'.repeat(63), 'a'.repeat(63), false, errors('minPinLengthRange')],
    ['a fractional minimum', minimum(5.5), '123456', '123456', false, errors('minPinLengthRange')],
    ['a PIN under the minimum', minimum(6), '1234', '1234', false, errors('pinShorterThanMin', { min: 6 })],
    ['a fractional number', numbering({ nextNumber: 1.5 }), '', '', false, errors('numberInvalid')],
    ['a negative number', numbering({ nextNumber: -1 }), '', '', false, errors('numberInvalid')],
    ['nine digits', numbering({ digits: 9 }), '', '', false, errors('digitsInvalid')],
    ['no digits', numbering({ digits: 0 }), '', '', false, errors('digitsInvalid')],
    // At the limits, or where a check does not apply.
    ['a PIN of 63 bytes', pinSet, 'a'.repeat(63), 'a'.repeat(63), false, null],
    ['a minimum with no PIN change, whatever the PIN', minimum(8, false), '', '', false, null],
    ['the numbering unchecked for typed nicknames', numbering({ nicknameMode: 'manual', digits: 9, nextNumber: -1 }), '', '', false, null],
    // Each row breaks two checks; the one the view shows is the earlier.
    ['a plugged-in key before nothing chosen', nothing, '', '', true, errors('keyConnectedBeforeStart')],
    ['nothing chosen before broken numbers', { ...nothing, minPinLength: 3, digits: 9 }, '', '', false, errors('nothingToDo')],
    ['too short before a mismatch', pinSet, '123', '124', false, errors('pinTooShort')],
    ['too long before a mismatch', pinSet, 'a'.repeat(64), '', false, errors('pinTooLong')],
    ['the PIN before the minimum', minimum(3), '1234', '1235', false, errors('pinMismatch')],
    ['the range before the PIN under it', minimum(70), '1234', '1234', false, errors('minPinLengthRange')],
    ['the minimum before the numbering', { ...minimum(6), registerLedger: true, digits: 9 }, '1234', '1234', false, errors('pinShorterThanMin', { min: 6 })],
    ['the number before the digits', numbering({ nextNumber: -1, digits: 9 }), '', '', false, errors('numberInvalid')],
  ])('checks %s', (_name, settings, pin, confirmation, plugged, problem) => {
    expect(startProblem(settings, pin, confirmation, plugged)).toEqual(problem);
  });
});
