// The Key Settings screen without a key.
export default {
  title: 'FIDO セキュリティキーを接続してください',
  description: 'FIDO2 / CTAP2 規格に対応したセキュリティキーを PC の USB ポートに挿入すると、自動的に認識されます。',
  waitingStatus: 'USB ポートの接続を待機中...',
  viewLedger: 'キー管理を開く',
  supportedKeysTitle: '対応セキュリティキー',
  supportedKeysDescription:
    '本アプリは特定のメーカーや製品に限らず、FIDO2 / CTAP2 規格に準拠したすべてのセキュリティキーに対応しています。',
  featureFido2: 'FIDO2 / CTAP2 準拠',
  featurePasskey: 'パスキー対応',
  featurePin: 'PIN 認証対応',
  featureBio: '生体認証（指紋）対応',
  troubleshootingTitle: 'キーを挿しても認識されない場合',
  troubleshootingLinux:
    'Zevrin Ostrel は管理者権限を必要としません。Linux では、udev ルール (「uaccess」タグ) によって、PC の前でログインしているユーザーに FIDO セキュリティキーへのアクセスが与えられます。このルールがないと、キーが一覧に出ても開けません。',
  troubleshootingMac:
    '通常は設定不要です。認識されない場合は「システム設定 > プライバシーとセキュリティ > 入力監視」で本アプリが許可されているかご確認ください。',
  openDetailedGuide: 'OS別の詳細設定・対処手順を開く',
};
