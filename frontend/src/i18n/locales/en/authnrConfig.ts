// The authenticator option dialog: minimum PIN length, forced PIN change and always-UV.
export default {
  title: 'Advanced Key Configuration (CTAP 2.1)',
  subtitle:
    'Configure advanced CTAP 2.1 policies such as minimum PIN length, force PIN change, and always-on User Verification (UV).',
  unsupportedBadge: 'CTAP 2.1 Not Supported',
  unsupportedDesc: 'The connected security key does not support CTAP 2.1 advanced authenticator configuration.',
  cardTitle: 'Advanced Key Settings (CTAP 2.1)',
  cardDesc: 'Manage minimum PIN length, forced PIN change at next use, and always-UV policies.',
  pinRequiredNotice: 'A PIN must be set on the security key before configuring Always UV.',
  openPinSetup: 'Set New PIN',
  pinLabel: 'Current PIN',
  pinPlaceholder: 'Enter current PIN to apply changes',
  submitting: 'Applying...',
  currentStatus: 'Current status',
  newPinLabel: 'PIN to set',
  confirmPinLabel: 'PIN to set (confirm)',
  minPinLengthTitle: 'Minimum PIN Length (setMinPINLength)',
  minPinLengthDesc: "Increase the minimum character length required for the security key's PIN.",
  minPinLengthWarning:
    'Important: under CTAP 2.1, once increased, the minimum PIN length cannot be decreased without a full factory reset.',
  currentMinLength: 'Current minimum length: {count} characters',
  newMinLengthLabel: 'New Minimum PIN Length',
  newMinLengthUnit: '{count} characters',
  minPinLengthSubmit: 'Increase Minimum PIN Length',
  minPinLengthSuccess: 'Successfully set minimum PIN length to {count} characters.',
  minPinLengthInvalid: 'New minimum length must be greater than current minimum ({current} characters).',
  minPinLengthNoPinNotice:
    'This key has no PIN, so you can set this without entering a PIN. Afterwards, only PINs of {count} or more characters can be set.',
  forceChangePinTitle: 'Force PIN Change (forceChangePIN)',
  forceChangePinDesc:
    'Sets a flag requiring the user to change their PIN at the next use. Regular WebAuthn authentication will be blocked until the PIN is changed.',
  forceChangePinStatusActive: 'PIN Change Required',
  forceChangePinStatusInactive: 'Not Required (Normal)',
  forceChangePinActiveNotice:
    'This security key is currently marked to require a PIN change. Changing the PIN will restore normal operation.',
  forceChangePinSubmit: 'Force PIN Change on Next Use',
  forceChangePinSuccess: 'Successfully set flag to force PIN change.',
  forceChangePinNoPinNotice:
    'This key has no PIN. A PIN change can only be forced on a key that has a PIN, so the PIN entered here is set first and then the change is forced. The user will first change this PIN to their own.',
  forceChangePinWithNewPinSuccess: 'Set the PIN and the flag to force a PIN change.',
  forceChangePinPartial: 'The PIN was set, but forcing a PIN change failed. Enter the PIN you set and try again.',
  alwaysUvTitle: 'Always UV Enforcement (toggleAlwaysUv)',
  alwaysUvDesc:
    'Enforce User Verification (PIN or fingerprint) on the key regardless of whether the relying party (website) requests it.',
  alwaysUvStatusActive: 'Enabled (Always Enforced)',
  alwaysUvStatusInactive: 'Disabled (Relying Party Request)',
  alwaysUvToggleBtn: 'Toggle Always UV Setting',
  alwaysUvSuccess: 'Successfully updated Always UV setting.',
};
