import { afterEach, describe, expect, it } from 'vitest';
import { storageKeys } from '../../storage';
import { autoNickname, defaultKittingSettings, loadKittingSettings } from './settings';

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
});
