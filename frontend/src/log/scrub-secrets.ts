// Log lines must never carry a PIN, a password or a backup. Values reach the
// log from console reports, whose arguments can be command arguments, form
// state or texts that quote them; these rules blank what such values hold.

// Argument and member names whose values are secret: the PIN and password
// arguments of the commands, the backup text and the parts of its envelope.
const secretMemberNames = new Set(
  [
    'pin',
    'currentPin',
    'newPin',
    'oldPin',
    'initialPin',
    'confirmPin',
    'password',
    'newPassword',
    'confirmPassword',
    'passwordConfirm',
    'backupContent',
    'content',
    'payload',
    'salt',
    'nonce',
    'secret',
    'hmacSecret',
  ].map((name) => name.toLowerCase()),
);

export const redacted = '[redacted]';

function isSecretMemberName(name: string): boolean {
  return secretMemberNames.has(name.toLowerCase());
}

// For JSON.stringify: every value under a secret name is blanked, whatever it is.
export function secretBlankingReplacer(this: unknown, key: string, value: unknown): unknown {
  return key !== '' && isSecretMemberName(key) ? redacted : value;
}

// A secret travels as a member of a record: in a text only a quoted member
// name (JSON, or a script's object written out) carries one. A bare word
// before a colon is prose: "Failed to set PIN: PIN_INVALID: ..." names the
// failure that follows, and its code must reach the log. A value that opens
// a record or a list is looked into, not taken whole.
const quotedMemberInText = /(["'])([A-Za-z_][A-Za-z0-9_]*)\1(\s*:\s*)("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|[^\s,;{}[\]"']+)/g;

// Backups travel as URL-safe Base64; long runs of that alphabet are
// ciphertext, salts or keys and are blanked wherever they appear.
const longEncodedRun = /[A-Za-z0-9_\-+/]{64,}={0,2}/g;

export function scrubSecrets(text: string): string {
  return text
    .replace(quotedMemberInText, (whole, quote: string, name: string, separator: string) =>
      isSecretMemberName(name) ? `${quote}${name}${quote}${separator}"${redacted}"` : whole,
    )
    .replace(longEncodedRun, redacted);
}
