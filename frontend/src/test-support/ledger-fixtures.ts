// Ledger records as the back end answers them, for tests.
import type { RegisteredKeyRecord } from '../api/ledger-types';

export function recordWith(overrides: Partial<RegisteredKeyRecord> & Pick<RegisteredKeyRecord, 'id'>): RegisteredKeyRecord {
  return {
    credentialId: `c0ffee${overrides.id}`,
    protocol: 'ctap2',
    rpId: 'ledger.zevrin.invalid',
    nickname: `Key ${overrides.id}`,
    colorTag: '#10B981',
    memo: '',
    tags: [],
    productName: 'Test Key',
    aaguid: 'cb69481e-8ff7-4039-93ec-0a2729a154a8',
    registeredAt: '2026-03-01T09:00:00+00:00',
    lastConnectedAt: '2026-03-01T09:00:00+00:00',
    ...overrides,
  };
}
