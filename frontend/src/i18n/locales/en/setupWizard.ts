// The setup wizard of a key without a PIN.
export default {
  bannerTitle: 'This key has not been set up yet',
  bannerDesc: 'No PIN is set, so anyone who finds the key can use it. The setup wizard walks you through each step, starting with setting a PIN.',
  bannerButton: 'Start setup',
};
