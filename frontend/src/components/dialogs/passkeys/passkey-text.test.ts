import { describe, expect, it } from 'vitest';
import type { PasskeyEntry } from '../../../api/passkey-types';
import { confirmationNames, filterPasskeys, relyingPartyName, userLine } from './passkey-text';

function passkey(overrides: Partial<PasskeyEntry>): PasskeyEntry {
  return {
    credentialId: '00',
    rpId: 'example.com',
    rpName: 'Example',
    userName: 'alice',
    userDisplayName: 'Alice',
    userId: '01',
    rpidHash: 'a3'.repeat(32),
    ...overrides,
  };
}

const list = [
  passkey({ credentialId: 'a1', rpId: 'github.com', rpName: 'GitHub', userName: 'octocat', userDisplayName: 'The Octocat' }),
  passkey({ credentialId: 'b2', rpId: 'login.example.org', rpName: '', userName: 'bob@example.org', userDisplayName: '' }),
  passkey({ credentialId: 'c3', rpId: 'shop.test', rpName: 'Shop', userName: 'carol', userDisplayName: 'Carol GitHubber' }),
];

describe('passkey search', () => {
  it.each([
    ['', ['a1', 'b2', 'c3']],
    ['   ', ['a1', 'b2', 'c3']],
    ['  OCTOCAT  ', ['a1']],
    ['github', ['a1', 'c3']],
    ['\u3000Example.ORG\t', ['b2']],
    ['shop', ['c3']],
    ['carol github', ['c3']],
    // The credential id is not searched.
    ['b2', []],
    ['nobody', []],
  ])('%j finds %j in list order', (search, ids) => {
    expect(filterPasskeys(list, search).map((entry) => entry.credentialId)).toEqual(ids);
  });
});

describe('passkey names', () => {
  it.each([
    [{ rpName: 'GitHub' }, 'GitHub'],
    [{ rpName: '' }, 'example.com'],
  ])('the relying party of %j is %j', (overrides, name) => {
    expect(relyingPartyName(passkey(overrides))).toBe(name);
  });

  it.each([
    [{ userName: 'alice', userDisplayName: 'Alice' }, 'alice (Alice)'],
    [{ userName: 'alice', userDisplayName: 'alice' }, 'alice'],
    [{ userName: 'alice', userDisplayName: '' }, 'alice'],
    [{ userName: '', userDisplayName: 'Alice' }, '- (Alice)'],
    [{ userName: '', userDisplayName: '' }, '-'],
  ])('the user line of %j is %j', (overrides, line) => {
    expect(userLine(passkey(overrides))).toBe(line);
  });

  it.each([
    [{ rpName: 'GitHub', userName: 'octocat' }, { rp: 'GitHub', user: 'octocat' }],
    [{ rpName: '', userName: '' }, { rp: 'example.com', user: 'user' }],
  ])('the confirmation of %j names %j', (overrides, names) => {
    expect(confirmationNames(passkey(overrides))).toEqual(names);
  });
});
