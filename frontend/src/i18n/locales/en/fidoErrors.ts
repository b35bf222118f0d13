// Messages for the failure texts of the back end and the keys.
export default {
  generic: 'An error occurred while communicating with the security key.',
  touchOnlyNotAllowed:
    'This key always requires user verification (PIN or fingerprint), so it cannot be registered in Key Management without a PIN.',
  mdsRateLimited: 'The FIDO Alliance server is temporarily limiting downloads. Please wait a while and try again.',
  mdsNetwork: 'Could not download the model database. Check your internet connection and proxy settings.',
  mdsInvalid: 'The downloaded model database could not be verified, so it was not saved. Please try again later.',
  mdsRollback: 'The server delivered data older than what is already saved, so nothing was updated.',
  pinPolicyViolation:
    "Failed to set or change PIN because it violates the security key's PIN policy (minimum length or complexity requirement not met).",
  pinInvalid: 'Incorrect PIN. Please check your remaining retry attempts.',
  pinBlocked: 'The PIN has been blocked due to too many failed attempts. The security key must be reset.',
  pinAuthBlocked: 'PIN authentication has been temporarily blocked. Please unplug and re-insert the security key.',
  pinMaxAttempts: 'Maximum PIN attempts exceeded. The security key must be reset.',
  pinNotSet: 'A PIN is not set on this security key. Please configure a PIN first.',
  pinRequired: 'PIN input is required for this operation.',
  forcePinChange:
    'This security key requires a PIN change (for example, an administrator set it, or the minimum PIN length was raised above the current PIN). Before any operation that uses the PIN, change the PIN from "Change PIN" on the Key Settings screen.',
  userActionTimeout: 'User presence timeout. The security key was not touched in time. Please try again.',
  userActionPending: 'Please touch the button or sensor on your security key to complete the action.',
  notAllowed: 'Operation not allowed by the security key (it may require key insertion just prior to execution).',
  playgroundExcluded:
    'This key is already registered for the same username. Register with a different username, or try Authenticate instead.',
  playgroundNoPasskey:
    'You tried to sign in without a username, but this key has no Playground passkeys. Register with Discoverable Credential set to Preferred or Required in Advanced Settings, then try again.',
  credentialExcluded: 'This security key is already registered in the key inventory.',
  noCredentials: 'This key has no credentials usable for the specified RP ID.',
  uvUnavailable:
    'This key has neither a PIN nor fingerprints, so User Verification cannot be required. Set a PIN on the Key Settings screen first.',
  rkUnsupported:
    'This key does not support discoverable credentials. Set Discoverable Credential to something other than Required.',
  keyStoreFull: "The security key's storage is full. Please delete unused passkeys and try again.",
  uvBlocked: 'Biometric verification (fingerprint) is temporarily blocked. Please authenticate with your PIN.',
  uvInvalid:
    'Fingerprint verification failed. Please firmly touch and hold the center of the sensor with an enrolled finger for about 1 second.',
  upRequired: "Physical touch was not detected. Please touch the key's sensor firmly.",
  operationDenied: 'Operation was denied by the security key. Please verify your fingerprint or PIN.',
  unauthorizedPermission: 'Unauthorized permission for this operation.',
  timeout: 'Communication with the security key timed out.',
  deviceBusy: 'The security key is busy or in use by another application. Please wait a moment and try again.',
  selectedDeviceGone:
    'The selected security key can no longer be found. It may have been removed. Please choose the key to manage again in the header.',
  multipleDevices:
    'More than one security key is connected. To avoid resetting the wrong key, connect only the key you want to reset.',
  deviceNotFound: 'No security key connected. Please insert your security key into a USB port.',
  unsupportedOption:
    'This operation is not supported by the security key (its hardware may not allow it).',
  unsupportedAlgorithm: 'The security key does not support the requested cryptographic algorithm.',
  pinAuthInvalid: 'PIN authentication token verification failed. Please re-enter your PIN.',
  invalidOption: 'Invalid option or fingerprint template ID specified.',
  invalidLength: "Specified name or parameter length exceeds the security key's limits.",
  invalidParameter: 'Invalid parameter provided to the security key.',
};
