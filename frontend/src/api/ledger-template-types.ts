// The custom-field template as get_ledger_template and save_ledger_template
// answer it: every member written, absent ones as null.
export const customFieldTypes = ['text', 'multilineText', 'number', 'date', 'select', 'checkbox'] as const;

export type CustomFieldType = (typeof customFieldTypes)[number];

export interface CustomFieldDef {
  id: string;
  label: string;
  fieldType: CustomFieldType;
  required: boolean;
  defaultValue: unknown;
  options: string[];
  min: number | null;
  max: number | null;
  maxLength: number | null;
  archived: boolean;
}

export interface LedgerTemplate {
  version: number;
  // Absent until the template is first saved.
  updatedAt?: string | null;
  fields: CustomFieldDef[];
}

// A record's custom-field values, or a form's: field id to value.
export type CustomFieldValues = Record<string, unknown>;
