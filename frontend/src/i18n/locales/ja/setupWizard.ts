// The setup wizard of a key without a PIN; its PIN rules also serve the option
// dialog's forced PIN change.
export default {
  bannerTitle: 'このキーはまだ初期設定されていません',
  bannerDesc: 'PIN が設定されていないため、キーを拾った人が誰でも使える状態です。初期設定ウィザードで、PIN の設定から順番にご案内します。',
  bannerButton: '初期設定を始める',
  pin: {
    placeholder: '{min} 文字以上',
    tooShort: '{min} 文字以上で入力してください。',
    tooLong: 'PIN が長すぎます。',
    mismatch: '2 回の入力が一致しません。',
  },
};
