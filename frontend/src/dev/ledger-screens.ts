// The key inventory with its dialogs over the bridge's fake back end (see
// dev-page.ts); the ledger layout test sets the ledger and the key, and
// answers the commands, through `window.ledgerScreens`.
import { h } from 'vue';
import type { DeviceInfo } from '../api/device-info';
import type { LedgerTemplate, RegisteredKeyRecord } from '../api/ledger-types';
import DialogHost from '../components/dialogs/DialogHost.vue';
import KeyInventoryView from '../screens/KeyInventoryView.vue';
import { useDeviceStore } from '../stores/device';
import { useFrameDialogsStore } from '../stores/frameDialogs';
import { useKeyStore } from '../stores/keyStore';
import { startDevPage } from './dev-page';
import { infoWith, statusWith } from '../test-support/device-fixtures';
import { devRecords, devTemplate } from './ledger-fixtures';

const { backEnd, controls } = startDevPage(() => [
  h('main', { class: 'ml-56 px-5 py-5' }, [
    h(KeyInventoryView, {
      onOpenRegister: () => useFrameDialogsStore().openRegister(),
      onEditKey: (record: RegisteredKeyRecord) => useFrameDialogsStore().openEdit(record),
    }),
  ]),
  h(DialogHost, { pendingTab: null }),
]);

const ledgerScreens = {
  ...controls,
  // Connects `keys` keys; the selected one has this information.
  async connect(keys: number, info: Partial<DeviceInfo>): Promise<void> {
    const ids = Array.from({ length: keys }, (_, index) => `key-${index + 1}`);
    backEnd.handle('get_device_status', () => statusWith(ids)).handle('get_device_info', () => infoWith(info));
    await useDeviceStore().initListener();
  },
  // The ledger the page shows, with the template's custom fields or none.
  async ledger(records: RegisteredKeyRecord[] = devRecords, template: LedgerTemplate = devTemplate): Promise<void> {
    controls.answer('get_registered_keys', records);
    controls.answer('get_ledger_template', template);
    const keyStore = useKeyStore();
    await Promise.all([keyStore.fetchRegisteredKeys(), keyStore.fetchTemplate()]);
  },
  current(recordId: string | null): void {
    const keyStore = useKeyStore();
    keyStore.currentKeyRecord = keyStore.registeredKeys.find((record) => record.id === recordId) ?? null;
  },
  openRegister(): void {
    useFrameDialogsStore().openRegister();
  },
  openEdit(recordId: string): void {
    useFrameDialogsStore().openEdit(useKeyStore().registeredKeys.find((record) => record.id === recordId) ?? null);
  },
};

declare global {
  interface Window {
    ledgerScreens?: typeof ledgerScreens;
  }
}

window.ledgerScreens = ledgerScreens;
