// Encrypted backups of the ledger: each action is one command; a failing
// command rejects with its text unchanged. After an import the records and
// then the template are loaded again, so the screens show the merged ledger;
// after a failed one nothing is reloaded.
import { commands } from '../../api/commands';
import type { BackupFileInfo, BackupImportSummary } from '../../api/backup-types';
import { rejectingWithText } from '../device/action-failures';
import { pinOrNull } from '../device/pin-argument';
import type { LedgerRecords } from './records';

export function useLedgerBackup(records: LedgerRecords, fetchTemplate: () => Promise<void>) {
  const failing = (action: string) => ({ logPrefix: `[KeyStore] Failed to ${action}:` });

  function exportBackupPassword(password: string): Promise<string> {
    return rejectingWithText(failing('export backup'), () => commands.export_backup_password({ password }));
  }

  function exportBackupHmac(pin?: string | null): Promise<string> {
    return rejectingWithText(failing('export backup'), () => commands.export_backup_hmac({ pin: pinOrNull(pin) }));
  }

  function inspectBackupFile(backupContent: string): Promise<BackupFileInfo> {
    return rejectingWithText(failing('inspect backup file'), () => commands.inspect_backup_file({ backupContent }));
  }

  async function afterImport(summary: BackupImportSummary): Promise<BackupImportSummary> {
    await records.fetchRegisteredKeys();
    await fetchTemplate();
    return summary;
  }

  async function importBackupPassword(backupContent: string, password: string): Promise<BackupImportSummary> {
    const summary = await rejectingWithText(failing('import backup'), () =>
      commands.import_backup_password({ backupContent, password }),
    );
    return afterImport(summary);
  }

  async function importBackupHmac(backupContent: string, pin?: string | null): Promise<BackupImportSummary> {
    const summary = await rejectingWithText(failing('import backup'), () =>
      commands.import_backup_hmac({ backupContent, pin: pinOrNull(pin) }),
    );
    return afterImport(summary);
  }

  function saveBackupFile(filePath: string, content: string): Promise<void> {
    return rejectingWithText(failing('save backup file'), () => commands.save_backup_file({ filePath, content }));
  }

  return { exportBackupPassword, exportBackupHmac, inspectBackupFile, importBackupPassword, importBackupHmac, saveBackupFile };
}
