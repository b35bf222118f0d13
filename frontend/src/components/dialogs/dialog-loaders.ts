// The code of the frame's dialogs, each split off the page's first script. The
// dialog host draws its dialogs through these loaders and the page fetches the
// same ones ahead of the first click once it has painted
// (startup/preload-later-chunks.ts), so there is one list to keep.
import { reactive, type Component } from 'vue';
import type { FrameDialogId } from '../../stores/frameDialogs';

export type HostDialogId = FrameDialogId | 'kittingLeave';

type DialogLoader = () => Promise<{ default: Component }>;

// Fetched in this order: the selected key's dialogs in the order its dashboard
// lists them, then the frame's other dialogs, the more often used first.
const imports = {
  pin: () => import('./pin/PinManagementModal.vue'),
  passkeys: () => import('./passkeys/PasskeyManagementModal.vue'),
  fingerprints: () => import('./fingerprints/BioManagementModal.vue'),
  options: () => import('./options/AuthenticatorConfigModal.vue'),
  reset: () => import('./reset/DeviceResetModal.vue'),
  healthCheck: () => import('./health/HealthCheckModal.vue'),
  setupWizard: () => import('./setup-wizard/SetupWizardModal.vue'),
  register: () => import('./registration/KeyRegisterModal.vue'),
  mds: () => import('./mds/MdsModal.vue'),
  backup: () => import('./backup/BackupModal.vue'),
  permissionGuide: () => import('./PermissionGuideModal.vue'),
  about: () => import('./AboutModal.vue'),
  ledgerTemplate: () => import('../ledger/template-editor/LedgerTemplateModal.vue'),
  uninstall: () => import('./uninstall/UninstallModal.vue'),
  kittingLeave: () => import('./kitting/KittingLeaveModal.vue'),
} satisfies Record<HostDialogId, DialogLoader>;

const arrived = reactive(new Set<HostDialogId>());

// The host draws a dialog, closed, once its code is in, so that opening it
// only flips it open, fade and all. Until then it draws nothing and asks for
// nothing, which keeps every dialog's fetch out of the page's first paint.
export function dialogCodeArrived(id: HostDialogId): boolean {
  return arrived.has(id);
}

function noteArrival(id: HostDialogId, load: DialogLoader): DialogLoader {
  return () =>
    load().then((loaded) => {
      arrived.add(id);
      return loaded;
    });
}

export const dialogLoaders = Object.fromEntries(
  (Object.entries(imports) as [HostDialogId, DialogLoader][]).map(([id, load]) => [id, noteArrival(id, load)]),
) as typeof imports;
