import { describe, expect, it } from 'vitest';
import { translateFidoError } from './translate-fido-error';
import { fidoErrorRules } from './fido-error-rules';
import { expectedFailureRules } from '../test-support/expected-failure-rules';
import { catalogues, createAppI18n, setLocale, translate, type Language } from '../i18n';

function mapIn(language: Language, failure: unknown, fallback?: string): string {
  createAppI18n(language);
  return translateFidoError(failure, fallback);
}

function messageOf(path: string, language: Language): string {
  createAppI18n(language);
  return translate(path);
}

describe('translateFidoError', () => {
  // [failure text, Japanese, English]
  const ruleCases: [string, string, string][] = [
    ['PIN_INVALID: PINが正しくありません。', 'PINが正しくありません。残りの試行回数にご注意ください。', 'Incorrect PIN. Please check your remaining retry attempts.'],
    ['PIN の変更に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID', 'PINが正しくありません。残りの試行回数にご注意ください。', 'Incorrect PIN. Please check your remaining retry attempts.'],
    ['PIN を確認できませんでした: 0x2A CTAP2_ERR_NO_OPERATION_PENDING', 'この操作にはPINの入力が必要です。', 'PIN input is required for this operation.'],
    ['response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED', 'この操作にはPINの入力が必要です。', 'PIN input is required for this operation.'],
    ['0x39 CTAP2_ERR_MAX_ATTEMPTS', 'PINの試行回数が上限に達しました。セキュリティキーを初期化する必要があります。', 'Maximum PIN attempts exceeded. The security key must be reset.'],
    ['0x29 CTAP2_ERR_UNASSIGNED', 'セキュリティキーにPINが設定されていません。先にPINを設定してください。', 'A PIN is not set on this security key. Please configure a PIN first.'],
    ['0x21 CTAP2_ERR_UNASSIGNED', '指定された名前またはパラメータの長さがセキュリティキーの制限を超えています。', 'Specified name or parameter length exceeds the security key\'s limits.'],
    ['0x3D CTAP2_ERR_UNASSIGNED', '指定された名前またはパラメータの長さがセキュリティキーの制限を超えています。', 'Specified name or parameter length exceeds the security key\'s limits.'],
    ['MDS_NETWORK: 機種データベースの取得に失敗しました', '機種データベースを取得できませんでした。インターネット接続やプロキシの設定をご確認ください。', 'Could not download the model database. Check your internet connection and proxy settings.'],
    ['MDS_RATE_LIMITED: 429', 'FIDO Alliance のサーバーが一時的に取得を制限しています。しばらく時間をおいてからお試しください。', 'The FIDO Alliance server is temporarily limiting downloads. Please wait a while and try again.'],
    ['REREGISTER_PROTOCOL_MISMATCH: 種類が違います', '接続中のキーと登録済みのキーの種類 (FIDO2 / U2F) が異なるため、再登録できません。', 'The connected key and the registered key are different types (FIDO2 / U2F), so it cannot be re-registered.'],
    ['RECORD_NOT_FOUND: 台帳にありません', '引き継ぐ台帳情報が見つかりません。削除された可能性があります。', 'The ledger entry could not be found. It may have been deleted.'],
    ['TOUCH_ONLY_NOT_ALLOWED: x', 'このキーは常に本人確認 (PIN または指紋) を求める設定のため、PIN を設定しないとキー管理に登録できません。', 'This key always requires user verification (PIN or fingerprint), so it cannot be registered in Key Management without a PIN.'],
    ['SELECTED_DEVICE_GONE: 選択したキーが見つかりません', '選択していたセキュリティキーが見つかりません。取り外された可能性があります。ヘッダーで操作するキーを選び直してください。', 'The selected security key can no longer be found. It may have been removed. Please choose the key to manage again in the header.'],
    ['MULTIPLE_DEVICES: 複数', '複数のセキュリティキーが接続されています。取り違えを防ぐため、初期化するキーだけを接続した状態で実行してください。', 'More than one security key is connected. To avoid resetting the wrong key, connect only the key you want to reset.'],
    ['セキュリティキーが接続されていません', 'セキュリティキーが接続されていません。キーをUSBポートに挿入してください。', 'No security key connected. Please insert your security key into a USB port.'],
    ['Failed to open device after 4 attempts', 'セキュリティキーが他のアプリケーションまたはプロセスで使用されています。少し待ってから再度お試しください。', 'The security key is busy or in use by another application. Please wait a moment and try again.'],
    ['FORCE_PIN_CHANGE: 変更が必要です', 'このセキュリティキーは、次回 PIN 変更が必要な状態です（管理者が設定した場合や、最小 PIN 長を今の PIN より長くした場合など）。PIN を使う操作の前に、「キー設定」画面の「PIN の変更」から PIN を変更してください。', 'This security key requires a PIN change (for example, an administrator set it, or the minimum PIN length was raised above the current PIN). Before any operation that uses the PIN, change the PIN from "Change PIN" on the Key Settings screen.'],
    ['PLAYGROUND_EXCLUDED: このキーは同じユーザー名で既に登録されています。', 'このキーは、同じユーザー名で既に登録されています。別のユーザー名で登録するか、そのまま「認証」をお試しください。', 'This key is already registered for the same username. Register with a different username, or try Authenticate instead.'],
    ['ALREADY_REGISTERED', 'このセキュリティキーは既にキー管理に登録されています。', 'This security key is already registered in the key inventory.'],
    ['RK_UNSUPPORTED: このキーは常駐クレデンシャル (パスキー) に対応していません。', 'このキーはディスカバラブルクレデンシャルに対応していません。「ディスカバラブルクレデンシャル」を「必須」以外にしてお試しください。', 'This key does not support discoverable credentials. Set Discoverable Credential to something other than Required.'],
    ['key_does_not_support_friendly_name', 'セキュリティキーがこの操作に対応していません（キーのハードウェアが対応していない可能性があります）。', 'This operation is not supported by the security key (its hardware may not allow it).'],
    ['0x38 CTAP2_ERR_PIN_TOKEN_EXPIRED', 'PIN認証トークンの検証に失敗しました。PINを再入力してください。', 'PIN authentication token verification failed. Please re-enter your PIN.'],
    ['pin policy violation', 'セキュリティキーのポリシーに違反しているため、PINの登録・変更に失敗しました（最小文字数や複雑さなどの要件を満たしていない可能性があります）。', 'Failed to set or change PIN because it violates the security key\'s PIN policy (minimum length or complexity requirement not met).'],
    // Two codes: the earlier rule of the list wins, not the earlier code in the text.
    ['0x31 and MDS_NETWORK: both', '機種データベースを取得できませんでした。インターネット接続やプロキシの設定をご確認ください。', 'Could not download the model database. Check your internet connection and proxy settings.'],
    ['PIN_BLOCKED: 0x31', 'PINが正しくありません。残りの試行回数にご注意ください。', 'Incorrect PIN. Please check your remaining retry attempts.'],
  ];
  it.each(ruleCases)('maps %j to its rule\'s message in both languages', (failure, japanese, english) => {
    expect(mapIn('ja', failure)).toBe(japanese);
    expect(mapIn('en', failure)).toBe(english);
  });

  const substringCases = expectedFailureRules.flatMap(([substrings, japanese, english]) =>
    substrings.map((substring) => [substring, japanese, english] as const),
  );
  it.each(substringCases)('maps a text holding %j in any letter case to its rule\'s message', (substring, japanese, english) => {
    const failure = `lead-in ${substring.toUpperCase()} tail`;
    expect(mapIn('ja', failure)).toBe(japanese);
    expect(mapIn('en', failure)).toBe(english);
  });

  it('holds the rules in their order', () => {
    expect(fidoErrorRules.map((rule) => rule.substrings)).toEqual(expectedFailureRules.map(([substrings]) => substrings));
  });

  // [failure, Japanese, English]
  const otherCases: [unknown, string, string][] = [
    [
      'PIN の変更に失敗しました: 0x15 CTAP2_ERR_LIMIT_EXCEEDED',
      'セキュリティキーの処理中にエラーが発生しました。 (0x15 CTAP2_ERR_LIMIT_EXCEEDED)',
      'An error occurred while communicating with the security key. (0x15 CTAP2_ERR_LIMIT_EXCEEDED)',
    ],
    [
      'response_status err = 0x7f: Ctap2_Err_Vendor_First here',
      'セキュリティキーの処理中にエラーが発生しました。 (0x7f: Ctap2_Err_Vendor_First)',
      'An error occurred while communicating with the security key. (0x7f: Ctap2_Err_Vendor_First)',
    ],
    [
      'HidError: read failed at 0xE1',
      'セキュリティキーの処理中にエラーが発生しました。 (0xE1)',
      'An error occurred while communicating with the security key. (0xE1)',
    ],
    [
      'CTAP exchange failed without a status',
      'セキュリティキーの処理中にエラーが発生しました。',
      'An error occurred while communicating with the security key.',
    ],
    ['ファイルが大きすぎます。', 'ファイルが大きすぎます。', 'ファイルが大きすぎます。'],
    ['この操作はまだ実装されていません。', 'この操作はまだ実装されていません。', 'この操作はまだ実装されていません。'],
    ['', 'エラーが発生しました', 'An error occurred'],
    [null, 'エラーが発生しました', 'An error occurred'],
    [undefined, 'エラーが発生しました', 'An error occurred'],
    [new Error('PIN_REQUIRED: x'), 'この操作にはPINの入力が必要です。', 'PIN input is required for this operation.'],
    [new Error(''), 'エラーが発生しました', 'An error occurred'],
    [42, '42', '42'],
  ];
  it.each(otherCases)('maps %j to its own message', (failure, japanese, english) => {
    expect(mapIn('ja', failure)).toBe(japanese);
    expect(mapIn('en', failure)).toBe(english);
  });

  it('answers the fallback for an empty failure', () => {
    expect(mapIn('en', '', 'X')).toBe('X');
    expect(mapIn('ja', undefined, 'X')).toBe('X');
    expect(mapIn('en', 'RECORD_NOT_FOUND: a', 'X')).toBe(messageOf('reregister.errors.recordNotFound', 'en'));
  });

  it('maps in the language current at the call', () => {
    createAppI18n('ja');
    const earlier = translateFidoError('0x31');
    setLocale('en');
    expect(earlier).toBe('PINが正しくありません。残りの試行回数にご注意ください。');
    expect(translateFidoError('0x31')).toBe('Incorrect PIN. Please check your remaining retry attempts.');
    window.localStorage.clear();
  });

  it('has a message in both catalogues for every rule', () => {
    const lookUp = (catalogue: object, path: string) =>
      path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown> | undefined)?.[key], catalogue);
    for (const rule of fidoErrorRules) {
      expect(typeof lookUp(catalogues.ja, rule.message), rule.message).toBe('string');
      expect(typeof lookUp(catalogues.en, rule.message), rule.message).toBe('string');
      for (const substring of rule.substrings) expect(substring).toBe(substring.toLowerCase());
    }
  });
});
