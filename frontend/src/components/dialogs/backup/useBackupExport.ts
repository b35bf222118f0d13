// The export tab's state and its export: validate, pick the destination when
// none is set, have the back end make the file's text, save it there. The
// destination stays, so a second export writes the same file again.
import { catalogueText } from '../../../alerts/alert-text';
import { computed, reactive } from 'vue';
import { saveDialog } from '../../../api/shell-services';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import { translate } from '../../../i18n';
import { useDeviceStore } from '../../../stores/device';
import { useKeyStore } from '../../../stores/keyStore';
import { defaultBackupFileName } from './backup-file';

export type ExportMethod = 'hmac' | 'password';

export const minPasswordLength = 4;

export function useBackupExport(alert: FeedbackAlertState, now: () => Date = () => new Date()) {
  const device = useDeviceStore();
  const keyStore = useKeyStore();
  const state = reactive({
    method: 'password' as ExportMethod,
    password: '',
    confirmation: '',
    pin: '',
    destination: '',
    savedPath: '',
    isExporting: false,
    isWaitingForTouch: false,
  });

  const keyConnected = computed(() => device.isConnected && device.deviceInfo !== null);
  const hmacAvailable = computed(() => keyConnected.value && (device.deviceInfo?.extensions ?? []).includes('hmac-secret'));
  const canExport = computed(() => {
    if (state.isExporting) return false;
    if (state.method === 'hmac') return hmacAvailable.value;
    return state.password !== '' && state.confirmation !== '';
  });

  function reset(): void {
    Object.assign(state, { password: '', confirmation: '', pin: '', destination: '', savedPath: '' });
    state.method = hmacAvailable.value ? 'hmac' : 'password';
  }

  // The chosen path, null when cancelled; a failure rejects.
  async function chooseDestination(): Promise<string | null> {
    const path = await saveDialog({
      defaultPath: state.destination.trim() || defaultBackupFileName(now()),
      filters: [{ name: translate('backup.filterName'), extensions: ['zevrin', 'json'] }],
    });
    if (path) state.destination = path;
    return path;
  }

  async function browse(): Promise<void> {
    try {
      await chooseDestination();
    } catch (failure) {
      console.error('[BackupModal] Save dialog failed:', failure);
    }
  }

  function refusal(): string | null {
    if (state.method === 'hmac') return hmacAvailable.value ? null : 'backup.hmacKeyRequired';
    if ([...state.password].length < minPasswordLength) return 'backup.passwordMinLength';
    if (state.password !== state.confirmation) return 'backup.passwordMismatch';
    return null;
  }

  async function destinationForExport(): Promise<string | null> {
    const destination = state.destination.trim();
    if (destination !== '') return destination;
    return chooseDestination();
  }

  // A failure to write the file is the disk's, not the key's: its text is shown as it came.
  async function save(path: string, text: string): Promise<void> {
    try {
      await keyStore.saveBackupFile(path, text);
    } catch (failure) {
      console.error('Export failed:', failure);
      return alert.showErrorAsItCame(failure);
    }
    state.savedPath = path;
    alert.showSuccess(catalogueText('backup.exportSuccessWithPath', { path }));
  }

  async function runExport(): Promise<void> {
    alert.clear();
    state.savedPath = '';
    const refused = refusal();
    if (refused) return alert.showError(catalogueText(refused));
    let path: string | null;
    try {
      path = await destinationForExport();
    } catch (failure) {
      return alert.showErrorAsItCame(failure);
    }
    if (!path) return;
    state.isExporting = true;
    state.isWaitingForTouch = state.method === 'hmac';
    try {
      const text =
        state.method === 'hmac'
          ? await keyStore.exportBackupHmac(state.pin.trim() || null)
          : await keyStore.exportBackupPassword(state.password);
      await save(path, text);
    } catch (failure) {
      console.error('Export failed:', failure);
      alert.showError(failure);
    } finally {
      state.isExporting = false;
      state.isWaitingForTouch = false;
    }
  }

  return { state, keyConnected, hmacAvailable, canExport, reset, browse, runExport };
}

export type BackupExport = ReturnType<typeof useBackupExport>;
