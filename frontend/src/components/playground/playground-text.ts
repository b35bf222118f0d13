// How the playground shows what keys answer: long hexadecimal texts
// shortened, COSE algorithms named, AAGUIDs hyphenated, accounts named.
import type { PlaygroundAssertion, PlaygroundRegisterResult } from '../../api/playground-types';

export function shorten(text: string, head: number, tail: number): string {
  if (text.length <= head + tail + 3) return text;
  return `${text.slice(0, head)}…${text.slice(text.length - tail)}`;
}

export function algorithmLabel(alg: number): string {
  if (alg === -7) return 'ES256 (-7)';
  if (alg === -8) return 'EdDSA (-8)';
  return String(alg);
}

export function aaguidLabel(aaguid: string): string {
  if (aaguid.length !== 32) return aaguid;
  return [aaguid.slice(0, 8), aaguid.slice(8, 12), aaguid.slice(12, 16), aaguid.slice(16, 20), aaguid.slice(20)].join('-');
}

// The key's display name, else its user name, else the name of the session's
// credential with that id.
export function accountName(assertion: PlaygroundAssertion, credentials: readonly PlaygroundRegisterResult[]): string {
  if (assertion.userDisplayName) return assertion.userDisplayName;
  if (assertion.userName) return assertion.userName;
  const id = assertion.credentialId.toLowerCase();
  return credentials.find((credential) => credential.credentialId.toLowerCase() === id)?.userName ?? '';
}

export function isSessionCredential(assertion: PlaygroundAssertion, credentials: readonly PlaygroundRegisterResult[]): boolean {
  const id = assertion.credentialId.toLowerCase();
  return credentials.some((credential) => credential.credentialId.toLowerCase() === id);
}
