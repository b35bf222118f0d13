// The health check report as the back end answers it, and what the dialog
// derives from it: an item's message and the remedy its code offers.
import { translateFidoError } from '../../../errors/translate-fido-error';

export type HealthCheckLevel = 'skipped' | 'recommend' | 'ok' | 'warn' | 'action';

export interface HealthCheckItem {
  id: string;
  level: HealthCheckLevel;
  code: string;
  value: number | null;
  limit: number | null;
  detail: string | null;
  recordId: string | null;
}

export interface HealthCheckReport {
  overall: 'ok' | 'warn' | 'action';
  items: HealthCheckItem[];
  productName: string;
  aaguid: string;
  checkedAt: string;
}

export type ProgressStep = 'reading' | 'waitingForRegisterTouch' | 'waitingForAuthTouch' | 'verifying';

export const checkedItems = [
  'pin',
  'pinLength',
  'pinQuality',
  'minPinLength',
  'fingerprint',
  'passkeySlots',
  'liveTest',
  'mdsStatus',
  'ledgerStatus',
] as const;

export type RemedyKey = 'pin' | 'reset' | 'authnrConfig' | 'bio' | 'passkey' | 'register' | 'mds';

const remedies: Record<string, RemedyKey> = {
  pinNotSet: 'pin',
  pinForceChange: 'pin',
  pinLengthShort: 'pin',
  pinWeakRepeated: 'pin',
  pinWeakSequential: 'pin',
  pinWeakPattern: 'pin',
  pinBlocked: 'reset',
  minPinLengthShort: 'authnrConfig',
  fingerprintNone: 'bio',
  passkeyFull: 'passkey',
  passkeyLow: 'passkey',
  ledgerEmpty: 'register',
  ledgerNotRegistered: 'register',
  mdsSecurityNotice: 'mds',
  mdsUpdateAvailable: 'mds',
  mdsNotCertified: 'mds',
};

export function remedyFor(code: string): RemedyKey | null {
  return Object.hasOwn(remedies, code) ? remedies[code]! : null;
}

// The placeholders of an item's message. A nickname is shown as written; any
// other detail is a failure text, read as the localized error it names.
export function messageValues(item: HealthCheckItem): Record<string, string> {
  let detail = '';
  if (item.detail !== null) detail = item.code === 'ledgerRegistered' ? item.detail : translateFidoError(item.detail, item.detail);
  return {
    value: item.value === null ? '' : String(item.value),
    limit: item.limit === null ? '' : String(item.limit),
    detail,
  };
}

export function hasUncountedItems(report: HealthCheckReport): boolean {
  return report.items.some((item) => item.level === 'skipped' || item.level === 'recommend');
}
