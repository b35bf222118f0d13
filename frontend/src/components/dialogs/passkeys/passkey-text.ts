// How the passkey dialog finds and names the passkeys a key listed. Every
// text here came from the key and is drawn as text.
import type { PasskeyEntry } from '../../../api/passkey-types';

// Searched by relying party and user, never by credential id; the list keeps its order.
export function filterPasskeys(entries: readonly PasskeyEntry[], search: string): PasskeyEntry[] {
  const wanted = search.trim().toLowerCase();
  if (wanted === '') return [...entries];
  return entries.filter((entry) =>
    [entry.rpId, entry.rpName, entry.userName, entry.userDisplayName].some((text) => text.toLowerCase().includes(wanted)),
  );
}

export function relyingPartyName(entry: PasskeyEntry): string {
  return entry.rpName !== '' ? entry.rpName : entry.rpId;
}

// The user's name, with the display name after it when it says something more.
export function userLine(entry: PasskeyEntry): string {
  const name = entry.userName !== '' ? entry.userName : '-';
  const shown = entry.userDisplayName !== '' && entry.userDisplayName !== entry.userName;
  return shown ? `${name} (${entry.userDisplayName})` : name;
}

// The names the delete confirmation quotes.
export function confirmationNames(entry: PasskeyEntry): { rp: string; user: string } {
  return { rp: relyingPartyName(entry), user: entry.userName !== '' ? entry.userName : 'user' };
}
