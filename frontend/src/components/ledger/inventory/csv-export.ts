// The ledger's CSV export: the user picks the file, the back end writes it
// with the column headers and words of the UI language.
import { catalogueText } from '../../../alerts/alert-text';
import { ref } from 'vue';
import { commands } from '../../../api/commands';
import type { CsvLabels } from '../../../api/ledger-types';
import { saveDialog } from '../../../api/shell-services';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { translate } from '../../../i18n';

export const csvColumns = [
  'nickname',
  'productName',
  'aaguid',
  'protocol',
  'color',
  'tags',
  'memo',
  'registeredAt',
  'lastConnectedAt',
  'updatedAt',
] as const;

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

// "qvd_YYYYMMDD_HHMMSS.csv" in local time.
export function csvFileName(now: Date): string {
  const date = `${now.getFullYear()}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}`;
  const time = `${twoDigits(now.getHours())}${twoDigits(now.getMinutes())}${twoDigits(now.getSeconds())}`;
  return `qvd_${date}_${time}.csv`;
}

function csvLabels(): CsvLabels {
  return {
    yes: translate('ledgerTemplate.yes'),
    no: translate('ledgerTemplate.no'),
    archivedSuffix: translate('inventory.csv.archivedSuffix'),
  };
}

export function useCsvExport(alert: FeedbackAlertState, now: () => Date = () => new Date()) {
  const isExporting = ref(false);

  // Runs from the click on, so a second click cannot open a second save dialog.
  async function exportCsv(): Promise<void> {
    if (isExporting.value) return;
    isExporting.value = true;
    alert.clear();
    try {
      const filePath = await saveDialog({
        title: translate('inventory.csv.dialogTitle'),
        defaultPath: csvFileName(now()),
        filters: [{ name: 'CSV', extensions: ['csv'] }],
      });
      if (!filePath) return;
      const headers = csvColumns.map((column) => translate(`inventory.csv.columns.${column}`));
      const count = await commands.export_ledger_csv({ filePath, headers, labels: csvLabels() });
      alert.showSuccess(catalogueText('inventory.csv.success', { count }));
    } catch (failure) {
      // The back end logs the export's outcome itself. Nothing here talks to
      // a key: a failure is the disk's or the dialog's, shown as it came.
      alert.showErrorAsItCame(failure);
    } finally {
      isExporting.value = false;
    }
  }

  return { isExporting, exportCsv };
}
