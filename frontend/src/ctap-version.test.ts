import { describe, expect, it } from 'vitest';
import { ctapVersionLabel, distinctCtapVersionLabels, listCtapVersions, parseCtapVersion, pickPrimaryCtapVersion } from './ctap-version';

describe('CTAP version labels', () => {
  const labels: [string, string][] = [
    ['', ''],
    ['U2F_V2', 'CTAP 1 (U2F)'],
    ['FIDO_2_0', 'CTAP 2.0'],
    ['FIDO_2_1_PRE', 'CTAP 2.1 (Pre)'],
    [' fido_2_1 ', 'CTAP 2.1'],
    ['FIDO_2_2', 'CTAP 2.2'],
    ['FIDO_2_X', 'FIDO_2_X'],
    ['FIDO_2_1_BETA', 'FIDO_2_1_BETA'],
  ];
  it.each(labels)('labels %j as %j', (text, label) => {
    expect(ctapVersionLabel(text)).toBe(label);
  });

  it('reads versions', () => {
    expect(parseCtapVersion('FIDO_2_1_PRE')).toEqual({ major: 2, minor: 1, preRelease: true });
    expect(parseCtapVersion('U2F_V9')).toEqual({ major: 1, minor: 0, preRelease: false });
    expect(parseCtapVersion('CTAP')).toBeNull();
  });

  const primaries: [string[] | null, string][] = [
    [null, ''],
    [[], ''],
    [['U2F_V2', 'FIDO_2_0', 'FIDO_2_1_PRE', 'FIDO_2_1'], 'CTAP 2.1'],
    [['FIDO_2_1', 'FIDO_2_1_PRE'], 'CTAP 2.1'],
    [['FIDO_2_1_PRE', 'FIDO_2_0'], 'CTAP 2.1 (Pre)'],
    [['U2F_V2'], 'CTAP 1 (U2F)'],
    [['something', 'else'], 'else'],
    [['FIDO_2_0', 'unknown'], 'CTAP 2.0'],
  ];
  it.each(primaries)('picks the primary of %j as %j', (versions, label) => {
    expect(pickPrimaryCtapVersion(versions)).toBe(label);
  });

  const distinct: [string[] | null, string[]][] = [
    [null, []],
    [['U2F_V2', 'FIDO_2_0', 'FIDO_2_1_PRE', 'FIDO_2_1', 'fido_2_1'], ['CTAP 1 (U2F)', 'CTAP 2.0', 'CTAP 2.1 (Pre)', 'CTAP 2.1']],
    [['FIDO_2_1', 'U2F_V2', 'U2F_V9'], ['CTAP 2.1', 'CTAP 1 (U2F)']],
    [['odd', 'FIDO_2_0', 'odd'], ['odd', 'CTAP 2.0']],
  ];
  it.each(distinct)('gives the versions %j the distinct labels %j', (versions, labels) => {
    expect(distinctCtapVersionLabels(versions)).toEqual(labels);
  });

  it('lists every version with its label and marks the newest', () => {
    expect(listCtapVersions(null)).toEqual([]);
    expect(listCtapVersions(['U2F_V2', 'FIDO_2_1_PRE', 'FIDO_2_1', 'FIDO_2_1'])).toEqual([
      { raw: 'U2F_V2', label: 'CTAP 1 (U2F)', isPrimary: false },
      { raw: 'FIDO_2_1_PRE', label: 'CTAP 2.1 (Pre)', isPrimary: false },
      { raw: 'FIDO_2_1', label: 'CTAP 2.1', isPrimary: true },
      { raw: 'FIDO_2_1', label: 'CTAP 2.1', isPrimary: true },
    ]);
  });
});
