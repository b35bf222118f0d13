// A ledger dialog or screen mounted over the device and ledger stores behind
// the fake back end, with a key connected (or none) and a ledger loaded.
import type { DeviceInfo } from '../api/device-info';
import type { LedgerTemplate, RegisteredKeyRecord } from '../api/ledger-types';
import { useKeyStore } from '../stores/keyStore';
import { infoWith, statusWith } from './device-fixtures';
import { deviceStoreHarness } from './device-store-harness';
import { dialogMounter } from './dialog-mounter';

export interface Ledger {
  records?: RegisteredKeyRecord[];
  template?: LedgerTemplate;
}

// `info` null: no key is connected.
export async function ledgerHarness(info: Partial<DeviceInfo> | null, ledger: Ledger = {}) {
  const harness = deviceStoreHarness();
  const device = await harness.start(info ? statusWith(['a']) : statusWith([]), infoWith(info ?? {}));
  const keyStore = useKeyStore();
  keyStore.registeredKeys = ledger.records ?? [];
  keyStore.ledgerTemplate = ledger.template ?? { version: 0, fields: [] };
  harness.backEnd.handle('get_registered_keys', () => keyStore.registeredKeys);

  return { ...harness, device, keyStore, ...dialogMounter(harness.end) };
}

export type LedgerHarness = Awaited<ReturnType<typeof ledgerHarness>>;
