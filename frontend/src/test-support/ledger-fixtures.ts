// Ledger records as the back end answers them, for tests.
import type { CustomFieldDef, LedgerTemplate, RegisteredKeyRecord } from '../api/ledger-types';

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

export function fieldWith(overrides: Partial<CustomFieldDef> & Pick<CustomFieldDef, 'id' | 'label'>): CustomFieldDef {
  return { fieldType: 'text', required: false, defaultValue: null, options: [], min: null, max: null, maxLength: null, archived: false, ...overrides };
}

// One required text field, an optional number and a checkbox ticked by default.
export const assetTemplate: LedgerTemplate = {
  version: 1,
  updatedAt: null,
  fields: [
    fieldWith({ id: 'asset', label: 'Asset', required: true }),
    fieldWith({ id: 'count', label: 'Count', fieldType: 'number' }),
    fieldWith({ id: 'spare', label: 'Spare', fieldType: 'checkbox', defaultValue: true }),
    fieldWith({ id: 'old', label: 'Old', archived: true }),
  ],
};
