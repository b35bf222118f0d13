import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import { useFeedbackAlert } from '../../../alerts/useFeedbackAlert';
import { createAppI18n } from '../../../i18n';
import { csvFileName, useCsvExport } from './csv-export';

describe('CSV export', () => {
  let backEnd: FakeBackEnd;
  beforeEach(() => {
    backEnd = installFakeBackEnd();
  });
  afterEach(restoreWebViewTransport);

  it.each([
    [new Date(2026, 0, 5, 7, 8, 9), 'qvd_20260105_070809.csv'],
    [new Date(2026, 11, 31, 23, 59, 59), 'qvd_20261231_235959.csv'],
  ])('names the file after the local time %s: %s', (now, name) => {
    expect(csvFileName(now)).toBe(name);
  });

  function exporter(language: 'ja' | 'en' = 'en') {
    createAppI18n(language);
    const alert = useFeedbackAlert();
    return { alert, ...useCsvExport(alert, () => new Date(2026, 3, 2, 14, 30, 0)) };
  }

  it('asks where to save, then writes with the headers and words of the UI language', async () => {
    backEnd.handle('plugin:dialog|save', () => '/home/u/keys.csv').handle('export_ledger_csv', () => 3);
    const { alert, exportCsv } = exporter('ja');
    await exportCsv();
    expect(backEnd.calls.map((call) => [call.cmd, call.args])).toEqual([
      ['plugin:dialog|save', { title: 'キー台帳の CSV の保存先', defaultPath: 'qvd_20260402_143000.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] }],
      [
        'export_ledger_csv',
        {
          filePath: '/home/u/keys.csv',
          headers: ['別名', '機種名', 'AAGUID', '種類', '色', 'タグ', 'メモ', '登録日時', '最終接続日時', '更新日時'],
          // The yes and no words are the template editor's.
          labels: { yes: 'はい', no: 'いいえ', archivedSuffix: ' (削除済み)' },
        },
      ],
    ]);
    expect([alert.type, alert.message]).toEqual(['success', '3 件のキーを CSV に書き出しました。']);
  });

  it('stops when the save dialog is cancelled', async () => {
    backEnd.handle('plugin:dialog|save', () => null);
    const { alert, isExporting, exportCsv } = exporter();
    alert.showError('old');
    await exportCsv();
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['plugin:dialog|save']);
    expect([alert.message, isExporting.value]).toEqual([null, false]);
  });

  // The failures are the disk's: a path holding "ctap" once read as a key failure.
  it.each([
    'keys.json の読み込みに失敗しました: denied',
    'CSVファイルの書き込みに失敗しました: /home/u/CTAP-files/keys.csv: Not a directory',
    'CSVファイルの書き込みに失敗しました: /home/u/ctap/keys.csv: response_status err 0x31',
  ])('shows the failure %j as the back end words it', async (failure) => {
    backEnd.handle('plugin:dialog|save', () => '/x.csv').handle('export_ledger_csv', () => {
      throw failure;
    });
    const { alert, exportCsv } = exporter();
    await exportCsv();
    expect([alert.type, alert.message]).toEqual(['error', failure]);
  });

  it('ignores a click while an export runs', async () => {
    let answer: (path: string | null) => void = () => {};
    backEnd.handle('plugin:dialog|save', () => new Promise((resolve) => (answer = resolve)));
    const { isExporting, exportCsv } = exporter();
    const first = exportCsv();
    await flushPromises();
    await exportCsv();
    expect(isExporting.value).toBe(true);
    answer(null);
    await first;
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['plugin:dialog|save']);
    expect(isExporting.value).toBe(false);
  });
});
