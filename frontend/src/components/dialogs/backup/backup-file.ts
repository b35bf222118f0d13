// The backup file as the page handles it: its default name, the size it
// refuses before reading, and how its creation time is shown.

// The back end refuses larger files too (the bound is the back end's); the page
// does not even read them.
import { maxBackupFileBytes } from '../../../api/limits';

export const backupFileAccept = '.zevrin,.zevrin-backup,.json';

// The bound as the drop zone tells it, in whole megabytes (of 2^20 bytes).
export const backupFileMegabytes = Math.floor(maxBackupFileBytes / 2 ** 20);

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

// The text of a chosen or dropped file, or a rejection when it is too large or
// empty. A FIFO, socket or device tells a size of 0 and could keep a read
// waiting for ever; an empty file is no backup either.
export async function readBackupFile(file: File): Promise<string> {
  if (file.size > maxBackupFileBytes) throw new Error(`file larger than ${maxBackupFileBytes} bytes`);
  if (file.size === 0) throw new Error('empty file, or not a regular file');
  return file.text();
}
