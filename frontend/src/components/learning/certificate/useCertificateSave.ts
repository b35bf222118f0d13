// The certificate dialog's submit: ask where to save, draw and write the
// PDF, and hand it to the back end; the outcome goes to the dialog's alert.
import { ref, type Ref } from 'vue';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { commands } from '../../../api/commands';
import { saveDialog } from '../../../api/shell-services';
import { toBase64 } from './certificate-pdf';
import { certificateFileName, createCertificatePdf } from './certificate-file';
import type { CertificateTexts } from './certificate-texts';

export interface CertificateSaveInput {
  texts: CertificateTexts;
  name: string;
  date: Date;
  dateText: string;
}

export function useCertificateSave(alert: FeedbackAlertState): { busy: Ref<boolean>; save: (input: CertificateSaveInput) => Promise<void> } {
  const busy = ref(false);

  // A failing save dialog is logged and shown as a failure, so the user is
  // not left with a button that seems to do nothing.
  async function choosePath(input: CertificateSaveInput): Promise<string | null> {
    try {
      return await saveDialog({
        title: input.texts.saveDialogTitle,
        defaultPath: certificateFileName(input.date),
        filters: [{ name: 'PDF', extensions: ['pdf'] }],
      });
    } catch (failure) {
      console.error('[Certificate] The save dialog failed:', failure);
      alert.show(input.texts.failed, 'error');
      return null;
    }
  }

  async function save(input: CertificateSaveInput): Promise<void> {
    const name = input.name.trim();
    if (name === '') return alert.show(input.texts.nameRequired, 'error');
    if (busy.value) return;
    const filePath = await choosePath(input);
    if (!filePath) return;
    busy.value = true;
    alert.clear();
    try {
      const pdf = await createCertificatePdf({ texts: input.texts.text, name, dateText: input.dateText });
      await commands.save_binary_file({ filePath, dataBase64: toBase64(pdf) });
      alert.show(input.texts.success, 'success');
    } catch (failure) {
      console.error('[Certificate] Failed to create the certificate:', failure);
      alert.show(input.texts.failed, 'error');
    } finally {
      busy.value = false;
    }
  }

  return { busy, save };
}
