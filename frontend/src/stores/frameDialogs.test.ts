import { beforeEach, describe, expect, it } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { keyDialogIds, useFrameDialogsStore, type FrameDialogId } from './frameDialogs';
import { recordWith } from '../test-support/ledger-fixtures';

describe('frame dialogs', () => {
  beforeEach(() => setActivePinia(createPinia()));

  const openIds = (dialogs: ReturnType<typeof useFrameDialogsStore>) =>
    (Object.keys(dialogs.isOpen) as FrameDialogId[]).filter((id) => dialogs.isOpen[id]);

  it('closes the dialogs of a key that is left, but not the reset wizard or a record being edited', () => {
    const dialogs = useFrameDialogsStore();
    keyDialogIds.forEach(dialogs.open);
    dialogs.open('backup');
    dialogs.openEdit(recordWith({ id: 'r1' }));
    dialogs.closeForLeftKey();
    expect(openIds(dialogs)).toEqual(['register', 'reset']);
  });

  it('closes a new registration with the key', () => {
    const dialogs = useFrameDialogsStore();
    dialogs.openRegister();
    dialogs.closeForLeftKey();
    expect(openIds(dialogs)).toEqual([]);
  });
});
