// The Key Settings screen without a key.
export default {
  title: 'Please connect a FIDO Security Key',
  description: "Insert a FIDO2 / CTAP2 compatible security key into your PC's USB port to get started.",
  waitingStatus: 'Waiting for USB connection...',
  viewLedger: 'Open Key Management',
  supportedKeysTitle: 'Supported Security Keys',
  supportedKeysDescription:
    'This application is compatible with all security keys compliant with the FIDO2 / CTAP2 standard, regardless of manufacturer.',
  featureFido2: 'FIDO2 / CTAP2 Compliant',
  featurePasskey: 'Passkey Supported',
  featurePin: 'PIN Protection',
  featureBio: 'Biometrics Supported',
  troubleshootingTitle: 'Key not recognized when inserted?',
  troubleshootingLinux:
    'Zevrin Ostrel never needs administrator rights. Linux hands a FIDO security key to the user who is logged in at the computer through a udev rule (the "uaccess" tag); where the rule is missing, the key is listed but cannot be opened.',
  troubleshootingMac:
    'Usually no setup is needed. If the key is not detected, check that the app is allowed in System Settings > Privacy & Security > Input Monitoring.',
  openDetailedGuide: 'Open Detailed OS Troubleshooting Guide',
};
