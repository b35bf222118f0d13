// The bounds the back end enforces, as it writes them into limits.json (its
// tests hold the file to its constants): the page's boxes and the backup files
// it reads keep to the same numbers. Texts count code points.
import limits from './limits.json';

export const maxBackupFileBytes: number = limits.backupFileBytes;
export const nicknameLimit: number = limits.nicknameCharacters;
export const memoLimit: number = limits.memoCharacters;
// The tags box's whole text: the tags it gives, with one comma between each
// two, are never longer.
export const tagsTextLimit: number = limits.tagsCharacters;
export const customTextLimit: number = limits.customTextCharacters;
