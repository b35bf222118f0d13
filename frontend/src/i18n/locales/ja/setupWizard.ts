// The setup wizard of a key without a PIN.
export default {
  bannerTitle: 'このキーはまだ初期設定されていません',
  bannerDesc: 'PIN が設定されていないため、キーを拾った人が誰でも使える状態です。初期設定ウィザードで、PIN の設定から順番にご案内します。',
  bannerButton: '初期設定を始める',
};
