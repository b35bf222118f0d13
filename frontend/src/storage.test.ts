import { describe, expect, it } from 'vitest';
import { storageKeys } from './storage';
import { storedKeys } from './test-support/stored-literals';

describe('local storage', () => {
  // The uninstall clears exactly these; a key added or renamed must show here.
  it('uses the nine keys and no other', () => {
    expect(storageKeys).toEqual(storedKeys);
  });
});
