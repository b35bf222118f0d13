// Saving the ledger template. The template itself lives in the key store,
// which the record forms read; a save replaces it there with what the back
// end stored, so the forms show a new field at once.
import { ref } from 'vue';
import { defineStore } from 'pinia';
import { commands } from '../api/commands';
import type { LedgerTemplate } from '../api/ledger-template-types';
import { useKeyStore } from './keyStore';

export const useLedgerTemplateStore = defineStore('ledgerTemplate', () => {
  const isSaving = ref(false);

  // Rejects with the back end's text; the template stays as it was then.
  async function saveTemplate(template: LedgerTemplate): Promise<LedgerTemplate> {
    isSaving.value = true;
    try {
      const stored = await commands.save_ledger_template({ template });
      useKeyStore().ledgerTemplate = stored;
      return stored;
    } finally {
      isSaving.value = false;
    }
  }

  return { isSaving, saveTemplate };
});
