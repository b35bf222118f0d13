// The import tab's state: a file chosen or dropped is read and inspected at
// once (any failure shows one fixed message and forgets the file); the import
// then opens it with the password or the security key and keeps the summary.
import { catalogueText } from '../../../alerts/alert-text';
import { reactive } from 'vue';
import type { BackupFileInfo, BackupImportSummary } from '../../../api/backup-types';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { translate } from '../../../i18n';
import { useKeyStore } from '../../../stores/keyStore';
import { readBackupFile } from './backup-file';

export function useBackupImport(alert: FeedbackAlertState) {
  const keyStore = useKeyStore();
  const state = reactive({
    fileName: '',
    content: null as string | null,
    info: null as BackupFileInfo | null,
    password: '',
    pin: '',
    summary: null as BackupImportSummary | null,
    isImporting: false,
    isWaitingForTouch: false,
    isDragOver: false,
  });

  const isKeyBackup = () => state.info?.encryptionMethod === 'hmac-secret';

  function forgetFile(): void {
    Object.assign(state, { fileName: '', content: null, info: null, summary: null });
  }

  // The user lets the file go: its import's message goes with it.
  function changeFile(): void {
    forgetFile();
    alert.clear();
  }

  function reset(): void {
    forgetFile();
    Object.assign(state, { password: '', pin: '', isDragOver: false });
  }

  async function chooseFile(file: File): Promise<void> {
    alert.clear();
    Object.assign(state, { fileName: file.name, content: null, info: null, summary: null });
    try {
      const content = await readBackupFile(file);
      const info = await keyStore.inspectBackupFile(content);
      Object.assign(state, { content, info });
    } catch (failure) {
      console.error('Invalid backup file:', failure);
      alert.showError(catalogueText('backup.invalidFileFormat'));
      forgetFile();
    }
  }

  async function runImport(): Promise<void> {
    if (state.content === null || state.info === null) return alert.showError(catalogueText('backup.noFileSelected'));
    alert.clear();
    if (!isKeyBackup() && state.password === '') return alert.showError(catalogueText('backup.passwordMinLength'));
    state.isImporting = true;
    state.isWaitingForTouch = isKeyBackup();
    try {
      const summary = isKeyBackup()
        ? await keyStore.importBackupHmac(state.content, state.pin.trim() || null)
        : await keyStore.importBackupPassword(state.content, state.password);
      state.summary = summary;
      alert.showSuccess(
        translate('backup.importSuccess', {
          imported: summary.importedKeysCount,
          added: summary.addedKeysCount,
          updated: summary.updatedKeysCount,
          fingerprints: summary.importedFingerprintsCount,
        }),
      );
    } catch (failure) {
      console.error('Import failed:', failure);
      alert.showError(failure);
    } finally {
      state.isImporting = false;
      state.isWaitingForTouch = false;
    }
  }

  return { state, isKeyBackup, changeFile, reset, chooseFile, runImport };
}

export type BackupImport = ReturnType<typeof useBackupImport>;
