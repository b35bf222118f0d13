// The backup file as the page handles it: its default name, the size it
// refuses before reading, and how its creation time is shown.

// The back end refuses larger files too; the page does not even read them.
export const maxBackupFileBytes = 32 * 1024 * 1024;

export const backupFileAccept = '.zevrin,.zevrin-backup,.json';

const pad = (value: number) => String(value).padStart(2, '0');

// "qvd_backup_YYYYMMDD_HHMMSS.zevrin" in local time.
export function defaultBackupFileName(now: Date): string {
  const date = [now.getFullYear(), pad(now.getMonth() + 1), pad(now.getDate())].join('');
  const time = [now.getHours(), now.getMinutes(), now.getSeconds()].map(pad).join('');
  return `qvd_backup_${date}_${time}.zevrin`;
}

// The creation time in the user's local date and time format; "-" when the
// file names none, the text as it is when it names no time.
export function shownCreatedAt(createdAt: string, locale: string): string {
  if (createdAt === '') return '-';
  const moment = new Date(createdAt);
  return Number.isNaN(moment.getTime()) ? createdAt : moment.toLocaleString(locale);
}

// The text of a chosen or dropped file, or a rejection when it is too large.
export async function readBackupFile(file: File): Promise<string> {
  if (file.size > maxBackupFileBytes) throw new Error(`file larger than ${maxBackupFileBytes} bytes`);
  return file.text();
}
