// The ledger's setup wizard; its PIN rules are shared with the option dialog's forced PIN change.
export default {
  pin: {
    placeholder: '{min} 文字以上',
    tooShort: '{min} 文字以上で入力してください。',
    tooLong: 'PIN が長すぎます。',
    mismatch: '2 回の入力が一致しません。',
  },
};
