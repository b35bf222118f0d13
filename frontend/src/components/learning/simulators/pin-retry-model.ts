// The two PIN counters of a security key as the PIN lesson plays with them:
// every wrong PIN costs one of the key's attempts for good, three in a row
// bar entry until the key is unplugged, and the last attempt blocks the key
// until it is reset (which deletes the PIN with everything else).
import { computed, reactive } from 'vue';

export const pinAttempts = 8;
export const wrongInARowLimit = 3;

export type PinStatus = 'normal' | 'wrong' | 'correct' | 'temporaryBlock' | 'replugged' | 'blocked' | 'keyReset' | 'pinSet';

export function usePinRetryModel() {
  const state = reactive({ attemptsLeft: pinAttempts, wrongInARow: 0, pinSet: true, status: 'normal' as PinStatus });
  const blocked = computed(() => state.attemptsLeft === 0);
  const temporarilyBlocked = computed(() => !blocked.value && state.wrongInARow >= wrongInARowLimit);
  const entryAllowed = computed(() => state.pinSet && !blocked.value && !temporarilyBlocked.value);
  const replugAllowed = computed(() => state.pinSet && !blocked.value);

  function startWith(status: PinStatus, pinSet: boolean): void {
    Object.assign(state, { attemptsLeft: pinAttempts, wrongInARow: 0, pinSet, status });
  }

  return {
    state,
    blocked,
    temporarilyBlocked,
    entryAllowed,
    replugAllowed,
    wrongPin(): void {
      if (!entryAllowed.value) return;
      state.attemptsLeft -= 1;
      state.wrongInARow += 1;
      if (state.attemptsLeft === 0) state.status = 'blocked';
      else state.status = state.wrongInARow >= wrongInARowLimit ? 'temporaryBlock' : 'wrong';
    },
    correctPin(): void {
      if (entryAllowed.value) startWith('correct', true);
    },
    replug(): void {
      if (!replugAllowed.value) return;
      state.wrongInARow = 0;
      state.status = 'replugged';
    },
    resetKey(): void {
      if (blocked.value) startWith('keyReset', false);
    },
    setPin(): void {
      if (state.pinSet) return;
      state.pinSet = true;
      state.status = 'pinSet';
    },
    startOver(): void {
      startWith('normal', true);
    },
  };
}
