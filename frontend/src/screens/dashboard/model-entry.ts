// The members of a metadata entry the dashboard shows, read defensively: the
// entry crosses as a loose record.
import type { MdsLookupResult } from '../../api/mds-types';

export interface SecurityNotice {
  status: string;
  authenticatorVersion: number | null;
  effectiveDate: string | null;
  url: string | null;
}

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function certificationOf(mds: MdsLookupResult): string | null {
  return text(mds.certification);
}

export function securityNoticesOf(mds: MdsLookupResult): SecurityNotice[] {
  if (!Array.isArray(mds.securityNotices)) return [];
  return mds.securityNotices
    .filter((notice): notice is Record<string, unknown> => typeof notice === 'object' && notice !== null)
    .map((notice) => ({
      status: String(notice.status ?? ''),
      authenticatorVersion: typeof notice.authenticatorVersion === 'number' ? notice.authenticatorVersion : null,
      effectiveDate: text(notice.effectiveDate),
      url: text(notice.url),
    }));
}

// Only an image carried in the entry itself: the page loads nothing from elsewhere.
export function modelIconOf(mds: MdsLookupResult | null): string | null {
  const icon = mds ? text(mds.icon) : null;
  return icon && icon.startsWith('data:image/') ? icon : null;
}
