// What each failure rule answers, in rule order: the substrings it looks
// for, and its message in Japanese and English, spelled out rather than read
// from the catalogues so that a changed message or rule fails a test.
export const expectedFailureRules: [substrings: string[], japanese: string, english: string][] = [
  [
    ['touch_only_not_allowed:'],
    'このキーは常に本人確認 (PIN または指紋) を求める設定のため、PIN を設定しないとキー管理に登録できません。',
    'This key always requires user verification (PIN or fingerprint), so it cannot be registered in Key Management without a PIN.',
  ],
  [
    ['reregister_protocol_mismatch:'],
    '接続中のキーと登録済みのキーの種類 (FIDO2 / U2F) が異なるため、再登録できません。',
    'The connected key and the registered key are different types (FIDO2 / U2F), so it cannot be re-registered.',
  ],
  [
    ['record_not_found:'],
    '引き継ぐ台帳情報が見つかりません。削除された可能性があります。',
    'The ledger entry could not be found. It may have been deleted.',
  ],
  [
    ['mds_rate_limited:'],
    'FIDO Alliance のサーバーが一時的に取得を制限しています。しばらく時間をおいてからお試しください。',
    'The FIDO Alliance server is temporarily limiting downloads. Please wait a while and try again.',
  ],
  [
    ['mds_network:'],
    '機種データベースを取得できませんでした。インターネット接続やプロキシの設定をご確認ください。',
    'Could not download the model database. Check your internet connection and proxy settings.',
  ],
  [
    ['mds_invalid:'],
    '受信した機種データベースの署名を確認できなかったため、保存しませんでした。時間をおいて再度お試しください。',
    'The downloaded model database could not be verified, so it was not saved. Please try again later.',
  ],
  [
    ['mds_rollback:'],
    '保存済みのデータより古いデータが配信されたため、更新しませんでした。',
    'The server delivered data older than what is already saved, so nothing was updated.',
  ],
  [
    ['0x37', 'ctap2_err_pin_policy_violation', 'pin policy violation'],
    'セキュリティキーのポリシーに違反しているため、PINの登録・変更に失敗しました（最小文字数や複雑さなどの要件を満たしていない可能性があります）。',
    'Failed to set or change PIN because it violates the security key\'s PIN policy (minimum length or complexity requirement not met).',
  ],
  [
    ['0x31', 'ctap2_err_pin_invalid', 'pin invalid', 'pin_invalid:'],
    'PINが正しくありません。残りの試行回数にご注意ください。',
    'Incorrect PIN. Please check your remaining retry attempts.',
  ],
  [
    ['0x32', 'ctap2_err_pin_blocked', 'pin blocked', 'pin_blocked:'],
    'PINの試行回数上限を超えたため、PINがロック（ブロック）されました。キーを初期化（リセット）する必要があります。',
    'The PIN has been blocked due to too many failed attempts. The security key must be reset.',
  ],
  [
    ['0x34', 'ctap2_err_pin_auth_blocked'],
    'PIN認証が一時的にブロックされました。セキュリティキーを一度PCから抜き差ししてください。',
    'PIN authentication has been temporarily blocked. Please unplug and re-insert the security key.',
  ],
  [
    ['0x39', 'ctap2_err_max_attempts'],
    'PINの試行回数が上限に達しました。セキュリティキーを初期化する必要があります。',
    'Maximum PIN attempts exceeded. The security key must be reset.',
  ],
  [
    ['0x35', '0x29', 'ctap2_err_pin_not_set', 'pin_not_set:'],
    'セキュリティキーにPINが設定されていません。先にPINを設定してください。',
    'A PIN is not set on this security key. Please configure a PIN first.',
  ],
  [
    ['0x36', '0x2a', 'ctap2_err_pin_required', 'pin_required:'],
    'この操作にはPINの入力が必要です。',
    'PIN input is required for this operation.',
  ],
  [
    ['ctap2_err_force_pin_change', 'force_pin_change', 'force pin change'],
    'このセキュリティキーは、次回 PIN 変更が必要な状態です（管理者が設定した場合や、最小 PIN 長を今の PIN より長くした場合など）。PIN を使う操作の前に、「キー設定」画面の「PIN の変更」から PIN を変更してください。',
    'This security key requires a PIN change (for example, an administrator set it, or the minimum PIN length was raised above the current PIN). Before any operation that uses the PIN, change the PIN from "Change PIN" on the Key Settings screen.',
  ],
  [
    ['0x2f', '0x3a', 'ctap2_err_user_action_timeout', 'ctap2_err_action_timeout', 'user_action_timeout:'],
    'セキュリティキーのタッチ待機時間がタイムアウトしました。もう一度お試しください。',
    'User presence timeout. The security key was not touched in time. Please try again.',
  ],
  [
    ['0x23', 'ctap2_err_user_action_pending'],
    'セキュリティキーのボタンまたはセンサーに触れて操作を完了してください。',
    'Please touch the button or sensor on your security key to complete the action.',
  ],
  [
    ['0x30', 'ctap2_err_not_allowed'],
    'この操作はセキュリティキーによって許可されていません（キーの挿入直後のみ許可される操作である可能性があります）。',
    'Operation not allowed by the security key (it may require key insertion just prior to execution).',
  ],
  [
    ['playground_excluded:'],
    'このキーは、同じユーザー名で既に登録されています。別のユーザー名で登録するか、そのまま「認証」をお試しください。',
    'This key is already registered for the same username. Register with a different username, or try Authenticate instead.',
  ],
  [
    ['playground_no_passkey:'],
    'ユーザー名なしで認証しましたが、このキーにはプレイグラウンドのパスキーが保存されていません。詳細設定で Discoverable Credential を Preferred または Required にして登録してから、お試しください。',
    'You tried to sign in without a username, but this key has no Playground passkeys. Register with Discoverable Credential set to Preferred or Required in Advanced Settings, then try again.',
  ],
  [
    ['0x19', 'ctap2_err_credential_excluded', 'already_registered'],
    'このセキュリティキーは既にキー管理に登録されています。',
    'This security key is already registered in the key inventory.',
  ],
  [
    ['0x2e', 'ctap2_err_no_credentials'],
    'このキーには、指定した RP ID で使えるクレデンシャルがありません。',
    'This key has no credentials usable for the specified RP ID.',
  ],
  [
    ['uv_unavailable:'],
    'このキーには PIN も指紋も設定されていないため、本人確認 (User Verification) を「必須」にできません。先に「キー設定」画面で PIN を設定してください。',
    'This key has neither a PIN nor fingerprints, so User Verification cannot be required. Set a PIN on the Key Settings screen first.',
  ],
  [
    ['rk_unsupported:'],
    'このキーはディスカバラブルクレデンシャルに対応していません。「ディスカバラブルクレデンシャル」を「必須」以外にしてお試しください。',
    'This key does not support discoverable credentials. Set Discoverable Credential to something other than Required.',
  ],
  [
    ['0x28', 'ctap2_err_key_store_full'],
    'セキュリティキーの記憶領域が満杯です。不要なパスキーを削除してから再度お試しください。',
    'The security key\'s storage is full. Please delete unused passkeys and try again.',
  ],
  [
    ['0x3c', 'ctap2_err_uv_blocked', 'uv_blocked:'],
    '生体認証（指紋）が一時的にロックされました。PINを入力して認証してください。',
    'Biometric verification (fingerprint) is temporarily blocked. Please authenticate with your PIN.',
  ],
  [
    ['0x3f', 'ctap2_err_uv_invalid', 'uv_invalid:'],
    '指紋の照合に失敗しました。登録済みの指でセンサーの中央を約1秒間しっかりとタッチしてください。',
    'Fingerprint verification failed. Please firmly touch and hold the center of the sensor with an enrolled finger for about 1 second.',
  ],
  [
    ['0x3b', 'ctap2_err_up_required', 'up_required:'],
    '物理タッチが検出されませんでした。キーのセンサーをしっかりと触れてください。',
    'Physical touch was not detected. Please touch the key\'s sensor firmly.',
  ],
  [
    ['0x27', 'ctap2_err_operation_denied', 'operation_denied:'],
    'セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。',
    'Operation was denied by the security key. Please verify your fingerprint or PIN.',
  ],
  [
    ['0x40', 'ctap2_err_unauthorized_permission'],
    'この操作を実行する権限がありません。',
    'Unauthorized permission for this operation.',
  ],
  [
    ['0x05', 'ctap1_err_timeout'],
    'セキュリティキーとの通信がタイムアウトしました。',
    'Communication with the security key timed out.',
  ],
  [
    ['0x06', 'ctap1_err_channel_busy', 'failed to open device'],
    'セキュリティキーが他のアプリケーションまたはプロセスで使用されています。少し待ってから再度お試しください。',
    'The security key is busy or in use by another application. Please wait a moment and try again.',
  ],
  [
    ['selected_device_gone:'],
    '選択していたセキュリティキーが見つかりません。取り外された可能性があります。ヘッダーで操作するキーを選び直してください。',
    'The selected security key can no longer be found. It may have been removed. Please choose the key to manage again in the header.',
  ],
  [
    ['multiple_devices:'],
    '複数のセキュリティキーが接続されています。取り違えを防ぐため、初期化するキーだけを接続した状態で実行してください。',
    'More than one security key is connected. To avoid resetting the wrong key, connect only the key you want to reset.',
  ],
  [
    ['セキュリティキーが接続されていません', 'device not found', 'no security key'],
    'セキュリティキーが接続されていません。キーをUSBポートに挿入してください。',
    'No security key connected. Please insert your security key into a USB port.',
  ],
  [
    ['0x2b', 'ctap2_err_unsupported_option', 'key_does_not_support_friendly_name'],
    'セキュリティキーがこの操作に対応していません（キーのハードウェアが対応していない可能性があります）。',
    'This operation is not supported by the security key (its hardware may not allow it).',
  ],
  [
    ['0x26', 'ctap2_err_unsupported_algorithm'],
    'セキュリティキーが要求された暗号アルゴリズムに対応していません。',
    'The security key does not support the requested cryptographic algorithm.',
  ],
  [
    ['0x33', '0x38', 'ctap2_err_pin_auth_invalid', 'ctap2_err_pin_token_expired'],
    'PIN認証トークンの検証に失敗しました。PINを再入力してください。',
    'PIN authentication token verification failed. Please re-enter your PIN.',
  ],
  [
    ['0x2c', 'ctap2_err_invalid_option'],
    '指定されたオプションまたは指紋IDが無効です。',
    'Invalid option or fingerprint template ID specified.',
  ],
  [
    ['0x03', '0x21', '0x3d', 'ctap1_err_invalid_length'],
    '指定された名前またはパラメータの長さがセキュリティキーの制限を超えています。',
    'Specified name or parameter length exceeds the security key\'s limits.',
  ],
  [
    ['0x02', 'ctap1_err_invalid_parameter', 'ctap2_err_invalid_parameter'],
    'パラメータが無効です。',
    'Invalid parameter provided to the security key.',
  ],
];
