// The template editor's saving state. The save itself is the key store's,
// which holds the template the record forms read and replaces it with what
// the back end stored, so the forms show a new field at once.
import { ref } from 'vue';
import { defineStore } from 'pinia';
import type { LedgerTemplate } from '../api/ledger-template-types';
import { useKeyStore } from './keyStore';

export const useLedgerTemplateStore = defineStore('ledgerTemplate', () => {
  const isSaving = ref(false);

  // Rejects with the back end's text; the template stays as it was then.
  async function saveTemplate(template: LedgerTemplate): Promise<LedgerTemplate> {
    isSaving.value = true;
    try {
      return await useKeyStore().saveTemplate(template);
    } finally {
      isSaving.value = false;
    }
  }

  return { isSaving, saveTemplate };
});
