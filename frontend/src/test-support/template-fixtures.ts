// Ledger template fields and templates as the back end answers them, for tests.
import type { CustomFieldDef, LedgerTemplate } from '../api/ledger-template-types';
import { newCustomField } from '../components/ledger/template-editor/editable-field';

// Named after its id unless told otherwise.
export function templateField(overrides: Partial<CustomFieldDef> = {}): CustomFieldDef {
  const id = overrides.id ?? `field-${overrides.label ?? 'x'}`;
  return { ...newCustomField(id), label: id, ...overrides };
}

export function templateOf(fields: CustomFieldDef[], version = 1): LedgerTemplate {
  return { version, updatedAt: version === 0 ? null : '2026-10-13T05:06:07+00:00', fields };
}
