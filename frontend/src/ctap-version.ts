// Labels of the CTAP versions a key reports in getInfo.
export interface CtapVersion {
  major: number;
  minor: number;
  preRelease: boolean;
}

const fidoVersion = /^FIDO_(\d+)_(\d+)(_PRE)?$/;

export function parseCtapVersion(text: string): CtapVersion | null {
  const normalised = text.trim().toUpperCase();
  if (normalised.startsWith('U2F_')) return { major: 1, minor: 0, preRelease: false };
  const match = fidoVersion.exec(normalised);
  if (!match) return null;
  return { major: Number(match[1]), minor: Number(match[2]), preRelease: match[3] !== undefined };
}

function isNewer(candidate: CtapVersion, best: CtapVersion): boolean {
  if (candidate.major !== best.major) return candidate.major > best.major;
  if (candidate.minor !== best.minor) return candidate.minor > best.minor;
  return best.preRelease && !candidate.preRelease;
}

export function ctapVersionLabel(text: string): string {
  if (text === '') return '';
  const version = parseCtapVersion(text);
  if (!version) return text;
  if (version.major === 1) return 'CTAP 1 (U2F)';
  return `CTAP ${version.major}.${version.minor}${version.preRelease ? ' (Pre)' : ''}`;
}

// The newest version in the list; an equal later entry does not replace the
// first. Without any version, the list's last entry as it stands.
export function pickPrimaryCtapVersion(versions: readonly string[] | null | undefined): string {
  if (!versions || versions.length === 0) return '';
  let best: { text: string; version: CtapVersion } | null = null;
  for (const text of versions) {
    const version = parseCtapVersion(text);
    if (version && (!best || isNewer(version, best.version))) best = { text, version };
  }
  return ctapVersionLabel(best ? best.text : (versions[versions.length - 1] ?? ''));
}

export interface ListedCtapVersion {
  raw: string;
  label: string;
  isPrimary: boolean;
}

// Every reported version with its label, the newest marked.
export function listCtapVersions(versions: readonly string[] | null | undefined): ListedCtapVersion[] {
  if (!versions || versions.length === 0) return [];
  const primary = pickPrimaryCtapVersion(versions);
  return versions.map((raw) => {
    const label = ctapVersionLabel(raw);
    return { raw, label, isPrimary: label === primary };
  });
}

// The labels a key's versions come to, each once, in the order reported.
export function distinctCtapVersionLabels(versions: readonly string[] | null | undefined): string[] {
  return [...new Set(listCtapVersions(versions).map((version) => version.label))];
}
