// The template editor and the custom-field inputs over the bridge's fake
// back end, for looking at them in a real web view. Vite's dev server serves
// this page (the program never loads it); the template layout test drives it
// through `window.ledgerTemplatePage`. The fake keeps the saved template as
// the back end would: the version counts up, and stored fields the save left
// out stay as archived fields.
import { h, ref } from 'vue';
import type { CustomFieldValues, LedgerTemplate } from '../api/ledger-template-types';
import DialogHost from '../components/dialogs/DialogHost.vue';
import { useFrameDialogsStore } from '../stores/frameDialogs';
import { useKeyStore } from '../stores/keyStore';
import CustomFieldsPreview from './CustomFieldsPreview.vue';
import { startDevPage } from './dev-page';

const preview = ref<InstanceType<typeof CustomFieldsPreview> | null>(null);
const formDisabled = ref(false);
let stored: LedgerTemplate = { version: 0, updatedAt: null, fields: [] };

const { backEnd, controls } = startDevPage(() => [
  h(CustomFieldsPreview, { ref: preview, disabled: formDisabled.value }),
  h(DialogHost, { pendingTab: null }),
]);

function keepSaved(sent: LedgerTemplate): LedgerTemplate {
  const sentIds = new Set(sent.fields.map((field) => field.id));
  const leftOut = stored.fields.filter((field) => !sentIds.has(field.id)).map((field) => ({ ...field, archived: true }));
  stored = { version: stored.version + 1, updatedAt: new Date().toISOString(), fields: [...sent.fields, ...leftOut] };
  return stored;
}

backEnd.handle('get_ledger_template', () => stored);
backEnd.handle('save_ledger_template', ({ template }) => keepSaved(template as LedgerTemplate));

const ledgerTemplatePage = {
  ...controls,
  // The template the back end has stored, as the form sees it after start-up.
  async store(template: LedgerTemplate): Promise<void> {
    stored = template;
    await useKeyStore().fetchTemplate();
  },
  setValues(values: CustomFieldValues): void {
    preview.value?.setValues(values);
  },
  disableForm(disabled: boolean): void {
    formDisabled.value = disabled;
  },
  open(): void {
    useFrameDialogsStore().open('ledgerTemplate');
  },
};

declare global {
  interface Window {
    ledgerTemplatePage?: typeof ledgerTemplatePage;
  }
}

window.ledgerTemplatePage = ledgerTemplatePage;
