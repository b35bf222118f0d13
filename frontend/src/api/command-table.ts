// Every command the back end answers, with the arguments it reads and, where
// the page reads it, the type of its reply. The names and argument shapes are
// compared with the back end's own declarations by a test.
import type { BackupFileInfo, BackupImportSummary } from './backup-types';
import type { DeviceInfo } from './device-info';
import type { DeviceStatus } from './device-status';
import type { BioSensorInfo, FingerprintEntry } from './fingerprint-types';
import type { LedgerTemplate, RegisteredKeyRecord, RegisterKeyResult } from './ledger-types';
import type { MdsLookupResult, MdsStatus, MdsUpdateResult } from './mds-types';
import type { PasskeyEntry, PasskeyMetadata } from './passkey-types';
import type { PlaygroundAuthenticateResult, PlaygroundRegisterResult } from './playground-types';

export type ArgType = 'string' | 'boolean' | 'integer' | 'string[]' | 'object';

export interface ArgSpec {
  readonly type: ArgType;
  readonly required: boolean;
}

export type ArgSpecs = Readonly<Record<string, ArgSpec>>;

// Only the compiler reads the reply; nothing of it exists at run time.
export interface CommandSpec<Args extends ArgSpecs, Reply> {
  readonly args: Args;
  readonly reply?: Reply;
}

interface ReplyToken<Reply> {
  readonly reply?: Reply;
}

function reply<Reply>(): ReplyToken<Reply> {
  return {};
}

function command<const Args extends ArgSpecs, Reply = unknown>(
  args: Args,
  _reply?: ReplyToken<Reply>,
): CommandSpec<Args, Reply> {
  return { args };
}

function required<const Type extends ArgType>(type: Type) {
  return { type, required: true } as const;
}

function optional<const Type extends ArgType>(type: Type) {
  return { type, required: false } as const;
}

const pin = required('string');
const optionalPin = optional('string');
const request = { request: required('object') };
const backupContent = required('string');

export const commandTable = {
  // The program and its files
  exit_app: command({}, reply<void>()),
  write_frontend_log: command({ level: required('string'), message: required('string') }, reply<void>()),
  save_binary_file: command({ filePath: required('string'), dataBase64: required('string') }),
  uninstall_app: command({ keepData: required('boolean') }),

  // The connected keys
  get_device_status: command({}, reply<DeviceStatus>()),
  select_device: command({ deviceId: required('string') }, reply<DeviceStatus>()),
  get_device_info: command({}, reply<DeviceInfo>()),

  // PIN and options
  set_pin: command({ pin }, reply<null>()),
  change_pin: command({ currentPin: required('string'), newPin: required('string') }, reply<null>()),
  get_pin_retries: command({}, reply<number | null>()),
  set_min_pin_length: command({ pin: optionalPin, minLength: required('integer') }, reply<null>()),
  force_change_pin: command({ pin }, reply<null>()),
  toggle_always_uv: command({ pin }, reply<null>()),

  // Passkeys
  get_passkey_metadata: command({ pin: optionalPin }, reply<PasskeyMetadata>()),
  list_passkeys: command({ pin: optionalPin }, reply<PasskeyEntry[]>()),
  delete_passkey: command({ credentialId: required('string'), pin: optionalPin }, reply<null>()),

  // Fingerprints
  get_bio_sensor_info: command({}, reply<BioSensorInfo>()),
  list_fingerprints: command({ pin }, reply<FingerprintEntry[]>()),
  set_fingerprint_name: command({ templateId: required('string'), name: required('string'), pin }, reply<null>()),
  remove_fingerprint: command({ templateId: required('string'), pin }, reply<null>()),
  start_bio_enroll: command({ pin, friendlyName: optional('string') }, reply<FingerprintEntry>()),
  cancel_bio_enroll: command({}, reply<null>()),

  // Reset
  start_reset_wizard: command({}, reply<null>()),
  cancel_reset: command({}, reply<null>()),
  reset_device: command({}, reply<null>()),

  // The ledger
  get_registered_keys: command({}, reply<RegisteredKeyRecord[]>()),
  register_key: command(
    {
      nickname: required('string'),
      colorTag: required('string'),
      memo: required('string'),
      tags: required('string[]'),
      pin: optionalPin,
      customFields: optional('object'),
      allowTouchOnly: optional('boolean'),
    },
    reply<RegisterKeyResult>(),
  ),
  reregister_key: command(
    { recordId: required('string'), pin: optionalPin, allowModelMismatch: required('boolean') },
    reply<RegisteredKeyRecord>(),
  ),
  identify_connected_key: command({ pin: optionalPin }, reply<RegisteredKeyRecord | null>()),
  identify_connected_key_silent: command({}, reply<RegisteredKeyRecord | null>()),
  update_key_memo: command(
    {
      id: required('string'),
      nickname: required('string'),
      colorTag: required('string'),
      memo: required('string'),
      tags: required('string[]'),
      customFields: optional('object'),
    },
    reply<RegisteredKeyRecord>(),
  ),
  // True when a record was removed.
  delete_registered_key: command({ id: required('string') }, reply<boolean>()),
  get_ledger_template: command({}, reply<LedgerTemplate>()),
  save_ledger_template: command({ template: required('object') }, reply<LedgerTemplate>()),
  // Answers the number of records written.
  export_ledger_csv: command(
    { filePath: required('string'), headers: required('string[]'), labels: required('object') },
    reply<number>(),
  ),

  // Backups
  // The exports answer the backup file's text.
  export_backup_password: command({ password: required('string') }, reply<string>()),
  export_backup_hmac: command({ pin: optionalPin }, reply<string>()),
  inspect_backup_file: command({ backupContent }, reply<BackupFileInfo>()),
  import_backup_password: command({ backupContent, password: required('string') }, reply<BackupImportSummary>()),
  import_backup_hmac: command({ backupContent, pin: optionalPin }, reply<BackupImportSummary>()),
  save_backup_file: command({ filePath: required('string'), content: required('string') }, reply<void>()),

  // Health check, playground and raw console
  run_health_check: command({ pin: optionalPin, registeredRecordId: optional('string') }),
  playground_register: command(request, reply<PlaygroundRegisterResult>()),
  playground_authenticate: command(request, reply<PlaygroundAuthenticateResult>()),
  playground_pin_requirement: command(request, reply<boolean>()),
  execute_ctap_command: command(request),

  // Developer tools
  dev_read_file_text: command({ path: required('string') }),
  dev_parse_jwt: command({ jwt: required('string') }),
  dev_encode_cbor: command({ json: required('string'), format: optional('string') }),
  dev_decode_cbor: command({ input: optional('string'), hex: optional('string'), format: optional('string') }),

  // Metadata service
  get_mds_status: command({}, reply<MdsStatus>()),
  update_mds: command({}, reply<MdsUpdateResult>()),
  lookup_mds: command({ aaguid: required('string') }, reply<MdsLookupResult | null>()),
  lookup_mds_raw: command({ aaguid: required('string') }),

  // Shell services
  'plugin:app|name': command({}, reply<string>()),
  'plugin:app|version': command({}, reply<string>()),
  'plugin:app|playground_rp_id': command({}, reply<string>()),
  'plugin:dialog|save': command(
    { title: optional('string'), defaultPath: optional('string'), filters: optional('object') },
    reply<string | null>(),
  ),
  'plugin:opener|open_url': command({ url: required('string') }, reply<void>()),
  'plugin:opener|reveal_item_in_dir': command({ path: required('string') }, reply<void>()),
  'plugin:devmode|status': command({}, reply<boolean>()),
  'plugin:devmode|unlock': command({}, reply<boolean>()),
  'plugin:devmode|lock': command({}, reply<void>()),
} as const;

export type CommandName = keyof typeof commandTable;
