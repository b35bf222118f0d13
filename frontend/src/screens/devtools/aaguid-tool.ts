// The AAGUID tool's rules: the input normalised, and what the raw metadata
// entry says of the model's certification and security.
export const sampleAaguid = 'cb69481e-8ff7-4039-93ec-0a2729a154a8';

export interface NormalisedAaguid {
  digits: string; // lower-case hexadecimal, whatever else was typed removed
  valid: boolean;
  allZero: boolean;
  hyphenated: string;
}

export function normaliseAaguid(input: string): NormalisedAaguid {
  const digits = input.replace(/[^0-9a-fA-F]/g, '').toLowerCase();
  const valid = digits.length === 32;
  const hyphenated = valid
    ? [digits.slice(0, 8), digits.slice(8, 12), digits.slice(12, 16), digits.slice(16, 20), digits.slice(20)].join('-')
    : '';
  return { digits, valid, allZero: valid && /^0+$/.test(digits), hyphenated };
}

type Entry = Record<string, unknown>;

export interface StatusReport {
  status: string;
  effectiveDate?: unknown;
  authenticatorVersion?: unknown;
  url?: unknown;
}

function isRecord(value: unknown): value is Entry {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// An answer that names a model: the MDS3 form or the cached form.
export function isModelEntry(answer: unknown): answer is Entry {
  return isRecord(answer) && ('metadataStatement' in answer || 'description' in answer);
}

export function statementOf(entry: Entry): Entry {
  return isRecord(entry.metadataStatement) ? entry.metadataStatement : entry;
}

export function statusReportsOf(entry: Entry): StatusReport[] {
  if (!Array.isArray(entry.statusReports)) return [];
  return entry.statusReports.filter(
    (report): report is StatusReport => isRecord(report) && typeof report.status === 'string',
  );
}

const certificationOrder = [
  'FIDO_CERTIFIED',
  'FIDO_CERTIFIED_L1',
  'FIDO_CERTIFIED_L1plus',
  'FIDO_CERTIFIED_L2',
  'FIDO_CERTIFIED_L2plus',
  'FIDO_CERTIFIED_L3',
  'FIDO_CERTIFIED_L3plus',
];

// The highest level among the reports, else the entry's own certification.
export function certificationLevel(entry: Entry): string | null {
  let best: string | null = null;
  for (const report of statusReportsOf(entry)) {
    const rank = certificationOrder.indexOf(report.status);
    if (rank !== -1 && (best === null || rank > certificationOrder.indexOf(best))) best = report.status;
  }
  if (best !== null) return best;
  return typeof entry.certification === 'string' ? entry.certification : null;
}

export function isNotCertified(entry: Entry): boolean {
  return entry.notCertified === true || statusReportsOf(entry).some((report) => report.status === 'NOT_FIDO_CERTIFIED');
}

export function hasUpdate(entry: Entry): boolean {
  return entry.updateAvailable === true || statusReportsOf(entry).some((report) => report.status === 'UPDATE_AVAILABLE');
}

const securityStatuses = [
  'USER_VERIFICATION_BYPASS',
  'ATTESTATION_KEY_COMPROMISE',
  'USER_KEY_REMOTE_COMPROMISE',
  'USER_KEY_PHYSICAL_COMPROMISE',
  'REVOKED',
];

export function securityNotices(entry: Entry): StatusReport[] {
  if (Array.isArray(entry.securityNotices) && entry.securityNotices.length > 0) {
    return entry.securityNotices.filter((notice): notice is StatusReport => isRecord(notice) && typeof notice.status === 'string');
  }
  return statusReportsOf(entry).filter((report) => securityStatuses.includes(report.status));
}

// Only an embedded image is shown: the page loads nothing from elsewhere.
export function iconOf(statement: Entry): string | null {
  return typeof statement.icon === 'string' && statement.icon.startsWith('data:image/') ? statement.icon : null;
}

export function listText(value: unknown): string | null {
  if (Array.isArray(value)) return value.map(String).join(', ');
  if (value === undefined || value === null || value === '') return null;
  return String(value);
}
