// The setup wizard of a key without a PIN; its PIN rules also serve the option
// dialog's forced PIN change.
export default {
  bannerTitle: 'This key has not been set up yet',
  bannerDesc: 'No PIN is set, so anyone who finds the key can use it. The setup wizard walks you through each step, starting with setting a PIN.',
  bannerButton: 'Start setup',
  pin: {
    placeholder: '{min} or more characters',
    tooShort: 'Use {min} or more characters.',
    tooLong: 'The PIN is too long.',
    mismatch: 'The two entries do not match.',
  },
};
