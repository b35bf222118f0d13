// The catalogue entry that describes an extension the key reports.
const describedExtensions: Record<string, string> = {
  'hmac-secret': 'hmacSecret',
  credprotect: 'credProtect',
  largeblob: 'largeBlob',
  largeblobkey: 'largeBlob',
  minpinlength: 'minPinLength',
  credblob: 'credBlob',
  uvm: 'uvm',
  devicepubkey: 'devicePubKey',
  appid: 'appid',
  appidexclude: 'appid',
  bioenroll: 'bioEnroll',
};

export function extensionDescriptionKey(name: string): string {
  const known = describedExtensions[name.trim().toLowerCase()] ?? 'unknown';
  return `dashboard.extensions.descriptions.${known}`;
}
