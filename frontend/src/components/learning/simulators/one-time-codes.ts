// The authenticator app of the one-time-code lesson: a fresh six-digit code
// every 30 seconds, remembering the last ten it replaced so that a code typed
// too late can be told apart from one that never was.
import { onBeforeUnmount, onMounted, reactive } from 'vue';

export const codeLifetimeSeconds = 30;
const expiredCodesKept = 10;

export type CodeVerdict = 'match' | 'expired' | 'invalid';

export function drawCode(): string {
  return String(100000 + Math.floor(Math.random() * 900000));
}

export function judgeCode(entered: string, current: string, expired: readonly string[]): CodeVerdict {
  const code = entered.replace(/\s/g, '');
  if (code === current) return 'match';
  return expired.includes(code) ? 'expired' : 'invalid';
}

export function useOneTimeCodes() {
  const codes = reactive({ current: drawCode(), expired: [] as string[], secondsLeft: codeLifetimeSeconds });
  let timer: ReturnType<typeof setInterval> | undefined;

  function tick(): void {
    codes.secondsLeft -= 1;
    if (codes.secondsLeft > 0) return;
    codes.secondsLeft = codeLifetimeSeconds;
    codes.expired = [codes.current, ...codes.expired].slice(0, expiredCodesKept);
    codes.current = drawCode();
  }

  onMounted(() => (timer = setInterval(tick, 1000)));
  onBeforeUnmount(() => clearInterval(timer));
  return codes;
}
