// Which of the frame's dialogs are open, and the record the register dialog
// works on. Any part of the frame opens a dialog here; the dialog host draws them.
import { reactive } from 'vue';
import { defineStore } from 'pinia';
import type { RegisteredKeyRecord } from '../api/ledger-types';

// The dialogs of the selected key, which its dashboard opens.
export const keyDialogIds = ['pin', 'options', 'passkeys', 'fingerprints', 'reset', 'healthCheck', 'setupWizard'] as const;
export type KeyDialogId = (typeof keyDialogIds)[number];

export type FrameDialogId = 'register' | 'backup' | 'ledgerTemplate' | 'mds' | 'permissionGuide' | 'about' | 'uninstall' | KeyDialogId;

// The reset wizard stays open when the selection changes: it has the key
// unplugged and plugged in again on purpose.
const dialogsOfTheSelectedKey: readonly FrameDialogId[] = keyDialogIds.filter((id) => id !== 'reset');

export const useFrameDialogsStore = defineStore('frameDialogs', () => {
  const isOpen = reactive<Record<FrameDialogId, boolean>>({
    register: false,
    backup: false,
    ledgerTemplate: false,
    mds: false,
    permissionGuide: false,
    about: false,
    uninstall: false,
    ...(Object.fromEntries(keyDialogIds.map((id) => [id, false])) as Record<KeyDialogId, boolean>),
  });
  const register = reactive({ editMode: false, target: null as RegisteredKeyRecord | null });

  function open(id: FrameDialogId): void {
    isOpen[id] = true;
  }

  function close(id: FrameDialogId): void {
    isOpen[id] = false;
  }

  function openRegister(): void {
    Object.assign(register, { editMode: false, target: null });
    open('register');
  }

  function openEdit(record: RegisteredKeyRecord | null): void {
    Object.assign(register, { editMode: true, target: record });
    open('register');
  }

  // The dialogs of a key that is no longer selected close; a record being
  // edited stays open, it does not belong to the key.
  function closeForLeftKey(): void {
    close('backup');
    if (!register.editMode) close('register');
    dialogsOfTheSelectedKey.forEach(close);
  }

  return { isOpen, register, open, close, openRegister, openEdit, closeForLeftKey };
});
