// パスワードのレッスンのシミュレーター: 誘導メールと本物そっくりのサインインページ。
export default {
  title: '体験: パスワードが盗まれるまで',
  description:
    'もっともらしいメールから本物そっくりのサインインページへ進み、サインインした瞬間に攻撃者へ何が届くかを確かめましょう。',
  safeNoticeTitle: '安全な練習環境です',
  safeNoticeDesc: 'ここに出てくるものはすべて架空で、この画面の中だけで完結します。入力した内容は保存も記録も送信もされません。',
  realPasswordWarning: '本物のパスワードは絶対に入力しないでください。代わりに無害なサンプルを使いましょう。',
  insertDummyBtn: 'Insert Dummy',
  dummyPasswordSample: 'gravel+moss#47',
  mailSender: 'Emeraldpay セキュリティチーム',
  mailSubject: '【要対応】お客様のアカウントで不審なサインインを検知しました',
  mailBody:
    '見慣れない端末からお客様のアカウントへのサインインがありました。\nお心当たりがない場合は、24 時間以内に本人確認を行ってください。確認がない場合、アカウントを停止します。',
  openLinkBtn: 'アカウントを確認する',
  hintEmail: '差出人名やロゴ、急がせる文面はいくらでも偽装できます。ボタンの行き先を確かめましょう。',
  showUrlHint: 'アドレスを確認',
  hideUrlHint: 'ヒントを隠す',
  urlHintTitle: '本物のアドレスではありません',
  urlHintDesc:
    '本物のサイトは emeraldpay.test ですが、このページは emera1dpay.test で、英字の l が数字の 1 になっています。鍵マークは通信が暗号化されていることを示すだけで、相手が本物かどうかは示しません。',
  formTitle: 'Emeraldpay にサインイン',
  formSubtitle: '続けるにはパスワードを入力してください',
  userLabel: 'アカウント',
  passwordLabel: 'パスワード',
  passwordPlaceholder: '例: gravel+moss#47',
  loginBtn: 'サインイン',
  resetBtn: '最初からやり直す',
  capturedTitle: 'パスワードが盗まれました',
  capturedDesc:
    'このページは攻撃者のものでした。エラーは表示されず、本物のサイトへ転送されることもあるため、何かがおかしいと気づけません。',
  attackerConsoleTitle: '攻撃者のサーバー',
  victimNoticeTitle: 'なぜ騙されてしまうのか',
  victimNoticeDesc:
    'パスワードはどこに入力しても通用し、人の目では本物と偽物のアドレスを確実には見分けられません。FIDO のセキュリティキーなら、ブラウザーが本当のアドレスをキーに渡し、本物のサイト用に作られたパスキーは他のサイトでは使えません。',
  tryAgainBtn: 'もう一度試す',
};
