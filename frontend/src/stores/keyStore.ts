// The ledger: its records, its template, the record of the connected key and
// which plugged-in key was identified as which record. Its parts live in
// ledger/, one per feature; this store puts them together.
import { defineStore } from 'pinia';
import { useAlreadyRegisteredNotice } from './ledger/already-registered-notice';
import { useLedgerBackup } from './ledger/backup';
import { useDeviceMemory } from './ledger/device-memory';
import { useIdentification } from './ledger/identification';
import { useLedgerState } from './ledger/ledger-state';
import { useLedgerRecords } from './ledger/records';
import { useRegistration } from './ledger/registration';
import { useLedgerTemplate } from './ledger/template';

export { alreadyRegisteredNoticeMs, type AlreadyRegisteredNotice } from './ledger/already-registered-notice';
export type { KeyDetails, KeyDetailsUpdate } from './ledger/records';
export type { KeyRegistration, KeyReregistration } from './ledger/registration';

export const useKeyStore = defineStore('keyStore', () => {
  const state = useLedgerState();
  const notice = useAlreadyRegisteredNotice();
  const memory = useDeviceMemory(state.registeredKeys);
  const records = useLedgerRecords(state, memory);
  const template = useLedgerTemplate(state);

  function rememberResetRecord(recordId: string | null): void {
    state.resetRecordId.value = recordId;
  }

  function clearCurrentKey(): void {
    state.currentKeyRecord.value = null;
    state.error.value = null;
    notice.clearAlreadyRegisteredNotice();
  }

  function switchToDevice(deviceId: string | null): void {
    state.currentKeyRecord.value = memory.recordForDevice(deviceId);
    state.error.value = null;
    notice.clearAlreadyRegisteredNotice();
  }

  return {
    ...state,
    ...notice,
    // The memory itself stays inside; deleting a record forgets it there.
    rememberIdentified: memory.rememberIdentified,
    recordForDevice: memory.recordForDevice,
    forgetDisconnectedDevices: memory.forgetDisconnectedDevices,
    ...records,
    ...template,
    ...useIdentification(state, memory, records),
    ...useRegistration(state, memory, records),
    ...useLedgerBackup(records, template.fetchTemplate),
    rememberResetRecord,
    clearCurrentKey,
    switchToDevice,
  };
});
