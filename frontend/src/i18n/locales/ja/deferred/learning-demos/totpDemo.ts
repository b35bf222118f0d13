// ワンタイムコードのレッスンのシミュレーター: パスワードと 30 秒ごとのコードを、
// 本物のサイトと、それを中継する偽サイトで試す。
export default {
  title: '体験: ワンタイムコードと偽サイト',
  description:
    'パスワードと認証アプリのコードでサインインします。まず本物のサイトで、次に入力内容をすべて本物のサイトへ中継する偽サイトで試してみましょう。',
  safeNoticeTitle: '安全な練習環境です',
  safeNoticeDesc: 'ここに出てくるものはすべて架空で、この画面の中だけで完結します。入力した内容は保存も記録も送信もされません。',
  realPasswordWarning: '本物のパスワードは絶対に入力しないでください。代わりに無害なサンプルを使いましょう。',
  insertDummyBtn: 'Insert Dummy',
  dummyPasswordSample: 'tulip+gear#86',
  factorKnowledge: '知識情報',
  factorPossession: '所持情報',
  factorInherent: '生体情報',
  step1Title: 'ステップ 1: パスワード',
  step1Desc: '1 つ目の要素: 本人だけが知っている情報です。',
  step2Title: 'ステップ 2: ワンタイムコード',
  step2Desc: '2 つ目の要素: 認証アプリに今表示されている 6 桁の数字です。',
  userLabel: 'アカウント',
  passwordLabel: 'パスワード',
  passwordPlaceholder: '例: tulip+gear#86',
  nextStepBtn: '次へ',
  otpLabel: 'ワンタイムコード',
  copyOtpBtn: 'OTPを入力欄にいれる',
  verifyBtn: '確認してサインイン',
  otpExpiredError: 'このコードは有効期限が切れています。アプリに今表示されているコードを入力してください。',
  otpInvalidError: 'コードが正しくありません。アプリの 6 桁の数字を確かめてください。',
  resetBtn: '最初からやり直す',
  backToStep1: 'パスワードに戻る',
  successTitle: '二要素でサインインしました',
  successDesc:
    'パスワードだけでは足りず、スマホにしか表示されないコードも求められました。パスワードを知っているだけの攻撃者はここで止まります。',
  phishInterceptedTitle: '偽サイトにコードごと突破されました',
  phishInterceptedDesc:
    '攻撃者は、コードが有効なうちにパスワードとコードを本物のサイトへ転送しました。ワンタイムコードはスマホを持っていることを示しますが、どのサイトに入力されたかまでは分かりません。',
  attackerLogsTitle: '攻撃者の中継サーバー',
  totpStrengthNotice:
    'ワンタイムコードは、盗まれたパスワードや使い回しのパスワードによる不正ログインを防ぐには今でも有効です。ただし偽サイトに対抗できるのは、サイトのアドレスに結び付いた方式、つまり FIDO のセキュリティキーやパスキーだけです。',
  phase1Badge: '本物のサイト',
  phase2Badge: '偽サイト',
  nextToPhishingBtn: '偽サイトで試す',
  phishingNoticeBanner:
    'ここは emeraldpay.test を装った偽サイト emera1dpay.test です。同じフォームを表示し、入力された内容をその場で本物のサイトへ転送します。',
  restartDemoBtn: '本物のサイトから始め直す',
};
