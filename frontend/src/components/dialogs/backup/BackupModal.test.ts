import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import BackupModal from './BackupModal.vue';
import { maxBackupFileBytes } from '../../../api/limits';
import { defaultBackupFileName, shownCreatedAt } from './backup-file';
import { createAppI18n } from '../../../i18n';
import { vTooltip } from '../../../tooltip/directive';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { infoWith } from '../../../test-support/device-fixtures';
import { useDeviceStore } from '../../../stores/device';

const passwordInfo = {
  format: 'zevrin-key-backup',
  version: 1,
  createdAt: '2026-03-01T09:15:02+00:00',
  encryptionMethod: 'password',
  productName: null,
  aaguid: null,
  hasCredentialId: false,
};
const keyInfo = { ...passwordInfo, encryptionMethod: 'hmac-secret', productName: 'YubiKey 5', aaguid: 'ee882879721c49139775', hasCredentialId: true };
const summary = { importedKeysCount: 3, addedKeysCount: 1, updatedKeysCount: 1, keptNewerKeysCount: 1, importedFingerprintsCount: 2, leftOutTemplateFields: [] };

type KeyState = 'none' | 'withoutHmac' | 'withHmac';

describe('backup dialog', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;
  let wrapper: VueWrapper | undefined;

  beforeEach(() => {
    backEnd = installFakeBackEnd()
      .handle('plugin:dialog|save', () => '/home/user/qvd.zevrin')
      .handle('export_backup_password', () => '{"format":"zevrin-key-backup"}')
      .handle('export_backup_hmac', () => '{"format":"zevrin-key-backup","hmac":true}')
      .handle('save_backup_file', () => null)
      .handle('inspect_backup_file', () => passwordInfo)
      .handle('import_backup_password', () => summary)
      .handle('import_backup_hmac', () => summary)
      .handle('get_registered_keys', () => [])
      .handle('get_ledger_template', () => ({ version: 0, fields: [] }));
    pinia = createPinia();
    setActivePinia(pinia);
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    wrapper?.unmount();
    disposePinia(pinia);
    restoreWebViewTransport();
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  async function open(key: KeyState = 'none') {
    const device = useDeviceStore();
    device.isConnected = key !== 'none';
    device.deviceInfo = key === 'none' ? null : infoWith({ extensions: key === 'withHmac' ? ['credProtect', 'hmac-secret'] : ['credProtect'] });
    wrapper = mount(BackupModal, {
      props: { isOpen: true },
      attachTo: document.body,
      global: { plugins: [pinia, createAppI18n('en')], directives: { tooltip: vTooltip } },
    });
    await flushPromises();
    return wrapper;
  }

  const find = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`);
  const text = (testId: string) => find(testId).text();
  const disabled = (testId: string) => find(testId).attributes('disabled') !== undefined;
  const sent = () => backEnd.calls.map((call) => call.cmd);
  async function type(testId: string, value: string) {
    await find(testId).setValue(value);
  }
  async function submit(form: string) {
    await find(form).trigger('submit');
    await flushPromises();
  }
  async function choose(file: File) {
    const input = find('backup-file-input').element as HTMLInputElement;
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    await find('backup-file-input').trigger('change');
    await flushPromises();
  }

  it.each([
    ['withHmac', 'true', null, false],
    ['withoutHmac', 'false', 'The connected security key does not support the HMAC-Secret extension. Please use password encryption.', true],
    ['none', 'false', 'Please connect a security key that supports HMAC-Secret to use key encryption.', true],
  ] as const)('with %s opens on the matching method; the key card then says why it cannot export', async (key, onKey, note, exportDisabled) => {
    await open(key);
    expect(find('backup-method-hmac').attributes('aria-checked')).toBe(onKey);
    await find('backup-method-hmac').trigger('click');
    expect(find('backup-hmac-note').exists() ? text('backup-hmac-note') : null).toBe(note);
    expect(disabled('backup-export')).toBe(exportDisabled);
  });

  it.each([
    ['abc', 'abc', 'Password must be at least 4 characters long.'],
    ['abcd', 'abce', 'Passwords do not match.'],
  ])('refuses the password %s confirmed as %s before anything is sent', async (password, confirmation, message) => {
    await open();
    await type('backup-password', password);
    await type('backup-password-confirm', confirmation);
    await submit('backup-export-form');
    expect(text('backup-message')).toBe(message);
    expect(sent()).toEqual([]);
  });

  it('ends silently when the save dialog is cancelled', async () => {
    backEnd.handle('plugin:dialog|save', () => null);
    await open();
    await type('backup-password', 'abcd');
    await type('backup-password-confirm', 'abcd');
    await submit('backup-export-form');
    expect(sent()).toEqual(['plugin:dialog|save']);
    expect(find('backup-message').exists() ? text('backup-message') : '').toBe('');
  });

  it('exports with the password to the chosen file, and a second export writes it again without asking', async () => {
    await open();
    await type('backup-password', 'pass word');
    await type('backup-password-confirm', 'pass word');
    await submit('backup-export-form');
    await submit('backup-export-form');
    expect(sent()).toEqual(['plugin:dialog|save', 'export_backup_password', 'save_backup_file', 'export_backup_password', 'save_backup_file']);
    expect(backEnd.calls[1]!.args).toEqual({ password: 'pass word' });
    expect(backEnd.calls[2]!.args).toEqual({ filePath: '/home/user/qvd.zevrin', content: '{"format":"zevrin-key-backup"}' });
    expect(text('backup-message')).toBe('Backup file saved to: /home/user/qvd.zevrin');
    expect(text('backup-saved-path')).toBe('/home/user/qvd.zevrin');
  });

  it('exports with the security key, sending the trimmed PIN', async () => {
    await open('withHmac');
    await type('backup-export-pin', ' 1234 ');
    await submit('backup-export-form');
    expect(backEnd.calls.find((call) => call.cmd === 'export_backup_hmac')!.args).toEqual({ pin: '1234' });
    expect(backEnd.calls.find((call) => call.cmd === 'save_backup_file')!.args.content).toContain('"hmac":true');
  });

  it('imports a password backup with a one-character password and shows the counts, then reloads records and template', async () => {
    await open();
    await find('backup-tab-import').trigger('click');
    await choose(new File(['{"backup":1}'], 'office.zevrin'));
    expect(text('backup-file-name')).toBe('office.zevrin');
    expect(text('backup-file-method')).toBe('Password');
    await type('backup-import-password', 'x');
    await submit('backup-import-form');
    expect(sent()).toEqual(['inspect_backup_file', 'import_backup_password', 'get_registered_keys', 'get_ledger_template']);
    expect(backEnd.calls[1]!.args).toEqual({ backupContent: '{"backup":1}', password: 'x' });
    expect(text('backup-summary-text')).toBe(
      'Registered keys: 3 (Added: 1, Updated: 1) 1 entry(ies) were kept as they are, because the ledger on this PC is newer than the backup. / Fingerprint labels: 2',
    );
    expect(text('backup-message')).toBe('Successfully imported backup (3 total, 1 added, 1 updated, 2 fingerprint labels).');
    expect(find('backup-summary-left-out').exists()).toBe(false);
  });

  it('names the template fields the merge left out, by label or else by id', async () => {
    const leftOut = [{ id: 'site', label: 'Site' }, { id: 'blank-one', label: '  ' }];
    backEnd.handle('import_backup_password', () => ({ ...summary, leftOutTemplateFields: leftOut }));
    await open();
    await find('backup-tab-import').trigger('click');
    await choose(new File(['{"backup":1}'], 'office.zevrin'));
    await type('backup-import-password', 'x');
    await submit('backup-import-form');
    expect(text('backup-summary-left-out')).toBe(
      'Custom fields of the backup left out, because the template editor would not accept them: Site, blank-one',
    );
  });

  // A path holding "ctap" once read as a key failure.
  it('shows a failure to write the backup as the back end words it, and a key failure through the mapper', async () => {
    const diskFailure = 'ファイルの書き込みに失敗しました: /home/user/CTAP-files/qvd.zevrin: Not a directory';
    backEnd.handle('save_backup_file', () => {
      throw diskFailure;
    });
    await open('withHmac');
    await submit('backup-export-form');
    expect(text('backup-message')).toBe(diskFailure);
    expect(find('backup-saved-path').exists()).toBe(false);
    backEnd.handle('export_backup_hmac', () => {
      throw 'PIN_INVALID: PINが正しくありません。';
    });
    await submit('backup-export-form');
    expect(text('backup-message')).toBe('Incorrect PIN. Please check your remaining retry attempts.');
  });

  it('drops the last import\'s message when the file is changed', async () => {
    await open();
    await find('backup-tab-import').trigger('click');
    await choose(new File(['{"backup":1}'], 'office.zevrin'));
    await type('backup-import-password', 'x');
    await submit('backup-import-form');
    expect(text('backup-message')).toBe('Successfully imported backup (3 total, 1 added, 1 updated, 2 fingerprint labels).');
    await find('backup-change-file').trigger('click');
    expect(find('backup-message').exists() ? text('backup-message') : '').toBe('');
    expect(find('backup-dropzone').exists()).toBe(true);
  });

  it('imports a security-key backup with the PIN or none', async () => {
    backEnd.handle('inspect_backup_file', () => keyInfo);
    await open('withHmac');
    await find('backup-tab-import').trigger('click');
    await choose(new File(['{}'], 'key.zevrin'));
    expect(text('backup-file-card')).toContain('Security key');
    expect(wrapper!.text()).toContain('YubiKey 5');
    await submit('backup-import-form');
    expect(backEnd.calls.find((call) => call.cmd === 'import_backup_hmac')!.args).toEqual({ backupContent: '{}', pin: null });
  });

  it.each([
    ['a file the back end refuses', () => backEnd.handle('inspect_backup_file', () => { throw '無効なバックアップファイル形式です: x'; }), 1],
    ['a file over the size limit, which is not read', () => undefined, maxBackupFileBytes + 1],
    ['a file of no bytes (a FIFO, socket or device tells 0), which is not read', () => undefined, 0],
  ])('shows one fixed message for %s and forgets it', async (_name, arrange, size) => {
    arrange();
    await open();
    await find('backup-tab-import').trigger('click');
    const file = new File(['{}'], 'bad.json');
    Object.defineProperty(file, 'size', { value: size });
    await choose(file);
    expect(text('backup-message')).toBe('Invalid backup file format.');
    expect(find('backup-dropzone').exists()).toBe(true);
    expect(sent().filter((name) => name === 'inspect_backup_file').length).toBe(size === 1 ? 1 : 0);
  });

  it('names the default file by the local time and shows the creation time as local text', () => {
    expect(defaultBackupFileName(new Date(2025, 2, 1, 9, 15, 2))).toBe('qvd_backup_20250301_091502.zevrin');
    expect(shownCreatedAt('', 'en')).toBe('-');
    expect(shownCreatedAt('not a time', 'en')).toBe('not a time');
  });
});
