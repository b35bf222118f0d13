import { describe, expect, it } from 'vitest';
import { certificationLevel, isModelEntry, normaliseAaguid, securityNotices, statementOf } from './aaguid-tool';

describe('aaguid tool rules', () => {
  it.each([
    ['{CB69481E-8FF7-4039-93EC-0A2729A154A8}', true, false, 'cb69481e-8ff7-4039-93ec-0a2729a154a8'],
    [' cb69481e 8ff7 4039 93ec 0a2729a154a8 ', true, false, 'cb69481e-8ff7-4039-93ec-0a2729a154a8'],
    ['cb69481e8ff7403993ec0a2729a154a8a', false, false, ''],
    ['00000000-0000-0000-0000-000000000000', true, true, '00000000-0000-0000-0000-000000000000'],
  ])('normalises %j', (input, valid, allZero, hyphenated) => {
    expect(normaliseAaguid(input)).toMatchObject({ valid, allZero, hyphenated });
  });

  it.each([
    [[{ status: 'FIDO_CERTIFIED_L2' }, { status: 'FIDO_CERTIFIED_L1' }, { status: 'REVOKED' }], undefined, 'FIDO_CERTIFIED_L2'],
    [[{ status: 'UPDATE_AVAILABLE' }], 'FIDO_CERTIFIED_L1', 'FIDO_CERTIFIED_L1'],
    [[], undefined, null],
  ])('takes the highest certification of %j', (statusReports, certification, level) => {
    expect(certificationLevel({ statusReports, certification })).toBe(level);
  });

  it('reads security notices from the answer, else from the reports in order', () => {
    const reports = [{ status: 'REVOKED' }, { status: 'FIDO_CERTIFIED' }, { status: 'USER_VERIFICATION_BYPASS' }];
    expect(securityNotices({ statusReports: reports }).map((notice) => notice.status)).toEqual(['REVOKED', 'USER_VERIFICATION_BYPASS']);
    expect(securityNotices({ statusReports: reports, securityNotices: [{ status: 'REVOKED' }] })).toHaveLength(1);
  });

  it('tells a model entry and its statement in both forms', () => {
    expect(isModelEntry({ metadataStatement: { description: 'A' } })).toBe(true);
    expect(isModelEntry({ description: 'B' })).toBe(true);
    expect(isModelEntry({ aaguid: 'x' })).toBe(false);
    expect(isModelEntry(null)).toBe(false);
    expect(statementOf({ metadataStatement: { description: 'A' } })).toEqual({ description: 'A' });
  });
});
