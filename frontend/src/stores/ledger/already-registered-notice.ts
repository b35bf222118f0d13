// The frame's notice that a registration found the key already registered;
// it goes by itself after a while.
import { onScopeDispose, ref } from 'vue';

export interface AlreadyRegisteredNotice {
  nickname: string;
}

export const alreadyRegisteredNoticeMs = 10_000;

export function useAlreadyRegisteredNotice() {
  const alreadyRegisteredNotice = ref<AlreadyRegisteredNotice | null>(null);
  let noticeTimer: ReturnType<typeof setTimeout> | null = null;

  function clearAlreadyRegisteredNotice(): void {
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    noticeTimer = null;
    alreadyRegisteredNotice.value = null;
  }

  // A new notice restarts the time.
  function showAlreadyRegisteredNotice(nickname: string): void {
    clearAlreadyRegisteredNotice();
    alreadyRegisteredNotice.value = { nickname };
    noticeTimer = setTimeout(() => {
      noticeTimer = null;
      alreadyRegisteredNotice.value = null;
    }, alreadyRegisteredNoticeMs);
  }

  onScopeDispose(clearAlreadyRegisteredNotice);

  return { alreadyRegisteredNotice, showAlreadyRegisteredNotice, clearAlreadyRegisteredNotice };
}
