// The uninstall dialog's state: the keep-or-erase choice, the typed keyword,
// and the run that ends the program once the back end has scheduled the removal.
import { computed, ref } from 'vue';
import { useI18n } from 'vue-i18n';
import { commands } from '../../../api/commands';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import { failureText } from '../../../errors/translate-fido-error';

// Long enough to read the closing view before the window goes.
export const exitDelayMs = 1800;

function clearWebStorage(): void {
  // The data is gone either way; storage the web view refuses to clear is not worth a message.
  try {
    localStorage.clear();
    sessionStorage.clear();
  } catch {
    /* ignored on purpose */
  }
}

async function exitApp(): Promise<void> {
  try {
    await commands.exit_app();
  } catch (failure) {
    console.error('Failed to exit app:', failure);
  }
}

export function useUninstall(emitClose: () => void) {
  const { t } = useI18n();
  const keepData = ref(true);
  const confirmation = ref('');
  const busy = ref(false);
  const done = ref(false);
  const alert = useFeedbackAlert();

  const keyword = computed(() => t('uninstallModal.confirmKeyword'));
  const confirmed = computed(() => confirmation.value.trim() === keyword.value);

  function close(): void {
    if (busy.value) return;
    keepData.value = true;
    confirmation.value = '';
    alert.clear();
    emitClose();
  }

  async function run(): Promise<void> {
    if (!confirmed.value || busy.value) return;
    busy.value = true;
    alert.clear();
    const keep = keepData.value;
    try {
      await commands.uninstall_app({ keepData: keep });
    } catch (failure) {
      console.error('Uninstall failed:', failure);
      alert.show(failureText(failure), 'error');
      busy.value = false;
      return;
    }
    if (!keep) clearWebStorage();
    done.value = true;
    setTimeout(() => void exitApp(), exitDelayMs);
  }

  return { keepData, confirmation, busy, done, alert, keyword, confirmed, close, run };
}
