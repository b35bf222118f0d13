// A ledger to look at on the dev page: colours in and out of the palette,
// tags, memos with line breaks, a U2F record, long and Japanese texts.
import type { LedgerTemplate, RegisteredKeyRecord } from '../api/ledger-types';
import { recordWith } from '../test-support/ledger-fixtures';

export const devRecords: RegisteredKeyRecord[] = [
  recordWith({
    id: 'desk',
    nickname: '本社 経理部 共用キー',
    colorTag: '#3B82F6',
    memo: '経理部のキャビネット (3 段目) に保管。\n持ち出し時は台帳に記入すること。',
    tags: ['本社', '経理'],
    productName: 'YubiKey 5 NFC',
    lastConnectedAt: '2026-04-02T08:15:30.123456789+00:00',
    customFields: { asset: 'A-2026-0042', department: '経理部', purchased: '2026-01-15', spare: false },
  }),
  recordWith({
    id: 'travel',
    nickname: 'Travel key for the long business trip to the northern offices (keep charged)',
    colorTag: '#F59E0B',
    memo: 'Carried by Ms. Tanaka',
    tags: ['travel', 'backup'],
    productName: 'Feitian BioPass FIDO2 Pro',
    aaguid: '77010bd7-212a-4fc9-b236-d2ca5e9d4084',
    lastConnectedAt: '2026-03-28T01:00:00+00:00',
  }),
  recordWith({
    id: 'u2f',
    nickname: 'Old U2F token',
    colorTag: '#64748B',
    protocol: 'u2f',
    aaguid: '',
    productName: 'Security Key by Yubico',
    tags: ['backup'],
    lastConnectedAt: '',
    registeredAt: '2025-11-20T04:30:00+00:00',
  }),
  recordWith({ id: 'odd', nickname: 'Imported key', colorTag: 'red', memo: '', productName: 'Unknown authenticator', lastConnectedAt: '2026-02-01T00:00:00+00:00' }),
];

export const devTemplate: LedgerTemplate = {
  version: 3,
  updatedAt: '2026-03-01T00:00:00+00:00',
  fields: [
    { id: 'asset', label: '資産番号', fieldType: 'text', required: true, defaultValue: null, options: [], min: null, max: null, maxLength: 32, archived: false },
    { id: 'department', label: '部署', fieldType: 'select', required: false, defaultValue: null, options: ['経理部', '開発部'], min: null, max: null, maxLength: null, archived: false },
    { id: 'purchased', label: '購入日', fieldType: 'date', required: false, defaultValue: null, options: [], min: null, max: null, maxLength: null, archived: false },
    { id: 'spare', label: '予備', fieldType: 'checkbox', required: false, defaultValue: null, options: [], min: null, max: null, maxLength: null, archived: false },
  ],
};
