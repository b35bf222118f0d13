// The ledger template: the custom fields every record form shows.
import { commands } from '../../api/commands';
import type { LedgerTemplate } from '../../api/ledger-types';
import { rejectingWithText } from '../device/action-failures';
import type { LedgerState } from './ledger-state';

export function useLedgerTemplate(state: LedgerState) {
  // Never rejects: a failure keeps the old template.
  async function fetchTemplate(): Promise<void> {
    try {
      state.ledgerTemplate.value = await commands.get_ledger_template();
    } catch (failure) {
      console.error('[KeyStore] Failed to load ledger template:', failure);
    }
  }

  async function saveTemplate(template: LedgerTemplate): Promise<LedgerTemplate> {
    const saved = await rejectingWithText({ logPrefix: '[KeyStore] Failed to save ledger template:' }, () =>
      commands.save_ledger_template({ template }),
    );
    state.ledgerTemplate.value = saved;
    return saved;
  }

  return { fetchTemplate, saveTemplate };
}
