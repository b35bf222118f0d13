// What the ledger store knows, shared by its feature parts.
import { ref } from 'vue';
import type { LedgerTemplate, RegisteredKeyRecord } from '../../api/ledger-types';

export function emptyTemplate(): LedgerTemplate {
  return { version: 0, fields: [] };
}

export function useLedgerState() {
  return {
    // In ledger order, as get_registered_keys last answered.
    registeredKeys: ref<RegisteredKeyRecord[]>([]),
    // The record of the selected key, once identified or registered in this run.
    currentKeyRecord: ref<RegisteredKeyRecord | null>(null),
    // The last registration failure, as the back end wrote it.
    error: ref<string | null>(null),
    ledgerTemplate: ref<LedgerTemplate>(emptyTemplate()),
    // The record of the key the reset wizard has just reset.
    resetRecordId: ref<string | null>(null),
    // An identification or a registration asks for a touch; the key selector waits for it.
    isIdentifying: ref(false),
    isRegistering: ref(false),
  };
}

export type LedgerState = ReturnType<typeof useLedgerState>;
