// The factory reset of a key: the warning, the consent, the unplug, insert and touch steps.
export default {
  multipleKeysWarning:
    '現在 {count} 本のセキュリティキーが接続されています。取り違えを防ぐため、初期化するキー以外を取り外してから開始してください。',
  title: 'キーの初期化 (出荷時リセット)',
  warningTitle: '【警告】すべてのデータが完全に消去されます',
  warningBody:
    'キーの初期化を実行すると、保存されているすべてのパスキー（Discoverable Credential）、指紋データ、PIN 設定が永久に削除され、工場出荷時の状態に戻ります。この操作は取り消せません。',
  consentCheck: 'データがすべて消去されることを理解し、初期化に同意します',
  rulesTitle: 'CTAP2 ハードウェア保護ルール（10秒ルール）',
  step1: 'セキュリティキーを PC の USB ポートから抜きます。',
  step2: '再度 USB ポートに挿入します。',
  step3: 'キーの LED が点滅したら、10秒以内にキー本体のセンサーをタッチします。',
  safetyNotice:
    'CTAP2 セキュリティ仕様により、PC 挿入後 10 秒以内かつ物理タッチの確認が必須となっています。画面の案内に沿ってキーを抜き挿ししてください。',
  startWizardBtn: '初期化手順を開始する',
  cancelResetBtn: '初期化を中止する',
  retryBtn: 'もう一度最初から試す',
  stepUnplugTitle: '1. キーを抜いてください',
  stepUnplugDesc:
    '安全保護ルールを満たすため、セキュリティキーを PC の USB ポートから取り外してください。取り外しを自動検知します。',
  stepInsertTitle: '2. キーを挿してください',
  stepInsertDesc: 'セキュリティキーを USB ポートに再挿入してください。挿入を検知すると自動的に初期化コマンドを送信します。',
  stepTouchTitle: '3. 10秒以内にキーにタッチしてください',
  stepTouchDesc:
    'キーの LED が点滅しています。10秒以内にキー本体の物理ボタンまたは指紋センサーをタッチ（または長押し）してください。',
  stepBadgeUnplug: '1. キーを抜く',
  stepBadgeInsert: '2. キーを挿す',
  stepBadgeTouch: '3. タッチする',
  stepBadgeComplete: '完了',
  errorTitle: '初期化を実行できませんでした',
  successTitle: '初期化が完了しました',
  successBody: 'セキュリティキーは工場出荷時の状態に戻りました。PIN・パスキー・指紋データはすべて消去されています。',
  stepsOverview: '手順の概要',
  targetKey: '対象キー:',
  waitingUnplug: 'キーの取り外しを待機中...',
  waitingInsert: 'キーの挿入を待機中...',
  touchPrompt: 'キー本体のボタンや金属センサーに触れてください',
  inProgress: '処理進行中...',
};
