// The factory reset of a key: the warning, the consent, the unplug, insert and touch steps.
export default {
  multipleKeysWarning:
    '{count} security keys are currently connected. To avoid resetting the wrong key, remove every key except the one you want to reset before starting.',
  title: 'Factory Reset Security Key',
  warningTitle: 'WARNING: All data will be permanently erased',
  warningBody:
    'Performing a factory reset permanently deletes all stored passkeys (Discoverable Credentials), biometric fingerprints, and PIN configurations, returning the key to factory defaults. This action cannot be undone.',
  consentCheck: 'I understand that all data will be erased and consent to reset',
  rulesTitle: 'CTAP2 Hardware Protection Rule (10-Second Rule)',
  step1: "Unplug the security key from your PC's USB port.",
  step2: 'Re-insert the key into the USB port.',
  step3: "When the key's LED blinks, touch the physical sensor within 10 seconds.",
  safetyNotice:
    'Under CTAP2, a reset command requires re-insertion and physical touch within 10 seconds. Follow the on-screen steps to complete the reset.',
  startWizardBtn: 'Start Reset Procedure',
  cancelResetBtn: 'Cancel Procedure',
  retryBtn: 'Try Again from Beginning',
  stepUnplugTitle: '1. Unplug the Security Key',
  stepUnplugDesc:
    "To satisfy security requirements, please unplug the key from your PC's USB port. The app will detect removal automatically.",
  stepInsertTitle: '2. Insert the Security Key',
  stepInsertDesc:
    'Re-insert the security key into your USB port. The app will detect insertion and send the reset command automatically.',
  stepTouchTitle: '3. Touch the Key within 10 Seconds',
  stepTouchDesc:
    "The key's LED is blinking. Touch or press the physical button/sensor on the key within 10 seconds to confirm reset.",
  stepBadgeUnplug: '1. Unplug',
  stepBadgeInsert: '2. Insert',
  stepBadgeTouch: '3. Touch',
  stepBadgeComplete: 'Done',
  errorTitle: 'Reset Failed',
  successTitle: 'Factory Reset Complete',
  successBody:
    'Your security key has been restored to factory defaults. All PINs, passkeys, and fingerprints have been erased.',
  stepsOverview: 'Procedure Overview',
  targetKey: 'Target key:',
  waitingUnplug: 'Waiting for the key to be removed...',
  waitingInsert: 'Waiting for the key to be inserted...',
  touchPrompt: 'Touch the button or metal sensor on the key',
  inProgress: 'In progress...',
};
