import { describe, expect, it } from 'vitest';
import { aaguidLabel, accountName, algorithmLabel, shorten } from './playground-text';
import type { PlaygroundAssertion, PlaygroundRegisterResult } from '../../api/playground-types';

const assertion = (fields: Partial<PlaygroundAssertion>) =>
  ({ credentialId: 'aabb', userName: '', userDisplayName: '', ...fields }) as PlaygroundAssertion;

describe('playground texts', () => {
  it('shortens only texts longer than head, tail and three', () => {
    expect(shorten('0123456789', 4, 3)).toBe('0123456789');
    expect(shorten('0123456789a', 4, 3)).toBe('0123…89a');
  });

  it('names the two algorithms and shows others as numbers', () => {
    expect([-7, -8, 0, -257].map(algorithmLabel)).toEqual(['ES256 (-7)', 'EdDSA (-8)', '0', '-257']);
  });

  it('hyphenates 32 digits only', () => {
    expect(aaguidLabel('5f3b7c1e21214d0a9b610c2e514e2121')).toBe('5f3b7c1e-2121-4d0a-9b61-0c2e514e2121');
    expect(aaguidLabel('abc')).toBe('abc');
  });

  it('names an account by display name, user name, then the session credential', () => {
    const session = [{ credentialId: 'AABB', userName: 'kept' }] as PlaygroundRegisterResult[];
    expect(accountName(assertion({ userDisplayName: 'Alice', userName: 'alice' }), session)).toBe('Alice');
    expect(accountName(assertion({ userName: 'alice' }), session)).toBe('alice');
    expect(accountName(assertion({}), session)).toBe('kept');
    expect(accountName(assertion({ credentialId: 'cc' }), session)).toBe('');
  });
});
