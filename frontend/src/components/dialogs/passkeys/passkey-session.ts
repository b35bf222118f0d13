// One opening of the passkey dialog: the PIN typed once, the list and counts
// read with it, the search, the entry awaiting its delete confirmation and the
// id copied last. Everything is reset when the dialog opens again.
import { onUnmounted, reactive } from 'vue';
import type { FeedbackAlertState } from '../../../alerts/useFeedbackAlert';
import type { PasskeyEntry, PasskeyMetadata } from '../../../api/passkey-types';
import { useDeviceStore } from '../../../stores/device';

// How long a copy button says the id was copied.
export const copiedMarkMs = 2_000;

interface SessionState {
  pin: string;
  loaded: boolean;
  loading: boolean;
  entries: PasskeyEntry[];
  metadata: PasskeyMetadata | null;
  search: string;
  confirming: string | null;
  deleting: boolean;
  copiedId: string | null;
}

const freshState = (): SessionState => ({
  pin: '',
  loaded: false,
  loading: false,
  entries: [],
  metadata: null,
  search: '',
  confirming: null,
  deleting: false,
  copiedId: null,
});

export function usePasskeySession(alert: FeedbackAlertState) {
  const device = useDeviceStore();
  const state = reactive(freshState());
  let copiedTimer: ReturnType<typeof setTimeout> | null = null;
  // Counts the openings: an answer to an earlier one (its PIN, perhaps
  // another key) must not fill the state the new opening has just reset.
  let opening = 0;

  function cancelCopiedMark(): void {
    if (copiedTimer !== null) clearTimeout(copiedTimer);
    copiedTimer = null;
  }

  function reset(): void {
    opening += 1;
    cancelCopiedMark();
    Object.assign(state, freshState());
    alert.clear();
  }

  function isCurrentOpening(): () => boolean {
    const started = opening;
    return () => started === opening;
  }

  // A failed load leaves what was there: the typed PIN, or the earlier list.
  async function load(): Promise<void> {
    const pin = state.pin;
    const current = isCurrentOpening();
    state.loading = true;
    alert.clear();
    try {
      const entries = await device.listPasskeys(pin);
      if (!current()) return;
      state.entries = entries;
      state.loaded = true;
      try {
        const metadata = await device.getPasskeyMetadata(pin);
        if (current()) state.metadata = metadata;
      } catch (failure) {
        console.warn('[Passkey] Optional metadata fetch skipped or unsupported:', failure);
        if (current()) state.metadata = null;
      }
    } catch (failure) {
      console.error('Failed to load passkeys:', failure);
      if (!current()) return;
      alert.showError(failure);
      if (device.deviceInfo?.hasPin) await device.refreshPinRetries();
    } finally {
      if (current()) state.loading = false;
    }
  }

  async function remove(entry: PasskeyEntry): Promise<void> {
    const current = isCurrentOpening();
    state.deleting = true;
    alert.clear();
    try {
      await device.deletePasskey(entry.credentialId, state.pin);
      if (!current()) return;
      state.confirming = null;
      await load();
    } catch (failure) {
      console.error('Failed to delete passkey:', failure);
      if (current()) alert.showError(failure);
    } finally {
      if (current()) state.deleting = false;
    }
  }

  // A failing clipboard is not shown; the rejection reaches the log.
  async function copyId(entry: PasskeyEntry): Promise<void> {
    await navigator.clipboard.writeText(entry.credentialId);
    cancelCopiedMark();
    state.copiedId = entry.credentialId;
    copiedTimer = setTimeout(() => {
      copiedTimer = null;
      state.copiedId = null;
    }, copiedMarkMs);
  }

  onUnmounted(cancelCopiedMark);

  return { state, reset, load, remove, copyId };
}
