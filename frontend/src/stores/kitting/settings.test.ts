import { afterEach, describe, expect, it } from 'vitest';
import { storageKeys } from '../../storage';
import { autoNickname, defaultKittingSettings, loadKittingSettings } from './settings';
import { startProblem } from './start-check';

describe('bulk setup settings', () => {
  afterEach(() => window.localStorage.clear());

  it.each([
    ['K-', 7, 3, 'K-007'],
    ['K-', 1000, 3, 'K-1000'],
    ['', 5, 0, '5'],
    ['営業', 0, 1, '営業0'],
  ])('numbers %s%d with %d digits', (prefix, number, digits, nickname) => {
    expect(autoNickname(prefix, number, digits)).toBe(nickname);
  });

  it.each([
    ['nothing stored', null, defaultKittingSettings()],
    ['broken JSON', '{', defaultKittingSettings()],
    ['a list', '[1]', defaultKittingSettings()],
    ['stored members', '{"nextNumber":12,"registerLedger":true}', { ...defaultKittingSettings(), nextNumber: 12, registerLedger: true }],
  ])('loads %s', (_name, stored, settings) => {
    if (stored !== null) window.localStorage.setItem(storageKeys.kittingSettings, stored);
    expect(loadKittingSettings()).toEqual(settings);
  });

  const pinSet = { ...defaultKittingSettings(), changePin: true };
  it.each([
    ['a plugged-in key', pinSet, '1234', '1234', true, 'kitting.errors.keyConnectedBeforeStart'],
    ['nothing chosen', defaultKittingSettings(), '', '', false, 'kitting.errors.nothingToDo'],
    ['no PIN', pinSet, '', '', false, 'kitting.errors.pinRequired'],
    ['three characters', pinSet, '123', '123', false, 'kitting.errors.pinTooShort'],
    ['64 bytes', pinSet, 'a'.repeat(64), 'a'.repeat(64), false, 'kitting.errors.pinTooLong'],
    ['22 three-byte characters', pinSet, 'あ'.repeat(22), 'あ'.repeat(22), false, 'kitting.errors.pinTooLong'],
    ['two different entries', pinSet, '1234', '1235', false, 'kitting.errors.pinMismatch'],
    ['a minimum of 3', { ...pinSet, setMinPinLength: true, minPinLength: 3 }, '1234', '1234', false, 'kitting.errors.minPinLengthRange'],
    ['a PIN under the minimum', { ...pinSet, setMinPinLength: true, minPinLength: 6 }, '1234', '1234', false, 'kitting.errors.pinShorterThanMin'],
    ['a fractional number', { ...defaultKittingSettings(), registerLedger: true, nextNumber: 1.5 }, '', '', false, 'kitting.errors.numberInvalid'],
    ['nine digits', { ...defaultKittingSettings(), registerLedger: true, digits: 9 }, '', '', false, 'kitting.errors.digitsInvalid'],
    ['a good PIN', pinSet, '1234', '1234', false, null],
  ])('refuses to start with %s', (_name, settings, pin, confirmation, plugged, problem) => {
    expect(startProblem(settings, pin, confirmation, plugged)?.key ?? null).toBe(problem);
  });
});
