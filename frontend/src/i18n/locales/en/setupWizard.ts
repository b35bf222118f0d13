// The ledger's setup wizard; its PIN rules are shared with the option dialog's forced PIN change.
export default {
  pin: {
    placeholder: '{min} or more characters',
    tooShort: 'Use {min} or more characters.',
    tooLong: 'The PIN is too long.',
    mismatch: 'The two entries do not match.',
  },
};
