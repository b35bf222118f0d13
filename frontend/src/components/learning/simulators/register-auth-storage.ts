// What the registration simulator pretends to keep: the passkeys on the key
// and the registrations in each service's vault. Its random values come from
// the web view's cryptographic source only because that is the one at hand;
// they protect nothing.
import { reactive } from 'vue';

export type ServiceId = 'a' | 'b';

export interface StoredPasskey {
  id: string;
  service: ServiceId;
  user: string;
}

export interface Registration {
  user: string;
  publicKey: string;
}

export const keySlots = 25;
export const defaultUser = 'zevrin';

export function randomHex(bytes: number): string {
  return Array.from(crypto.getRandomValues(new Uint8Array(bytes)), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The first 16 hexadecimal digits in groups of four, then an ellipsis.
export function abbreviated(hex: string): string {
  return `${hex.slice(0, 16).match(/.{1,4}/g)?.join(' ') ?? ''} …`;
}

export function useDemoStorage() {
  const storage = reactive({
    passkeys: [] as StoredPasskey[],
    vaults: { a: [] as Registration[], b: [] as Registration[] },
    signedIn: { a: false, b: false },
  });

  return {
    storage,
    storePasskey(user: string): void {
      storage.passkeys = [...storage.passkeys.filter((key) => !(key.service === 'b' && key.user === user)), { id: randomHex(16), service: 'b', user }];
    },
    saveRegistration(service: ServiceId, user: string, publicKey: string): void {
      storage.vaults[service] = [...storage.vaults[service].filter((entry) => entry.user !== user), { user, publicKey }];
    },
    deletePasskey(id: string): void {
      storage.passkeys = storage.passkeys.filter((key) => key.id !== id);
    },
    lastUser(service: ServiceId): string {
      return storage.vaults[service].at(-1)?.user ?? defaultUser;
    },
    candidates(): string[] {
      return storage.passkeys.filter((key) => key.service === 'b').map((key) => key.user);
    },
    clear(): void {
      Object.assign(storage, { passkeys: [], vaults: { a: [], b: [] }, signedIn: { a: false, b: false } });
    },
  };
}
