// An independent implementation of the backup file format with Node's own crypto, for the
// tests: it opens what the program seals and seals what the program must open.
//   node backup_peer.mjs open <backup file> <password>     prints the payload's text
//   node backup_peer.mjs seal <payload file> <password>    prints a backup file's text
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';

const iterations = 100000;
const tagBytes = 16;

function keyOf(password, salt) {
  return pbkdf2Sync(Buffer.from(password, 'utf8'), salt, iterations, 32, 'sha256');
}

function open(file, password) {
  const envelope = JSON.parse(readFileSync(file, 'utf8'));
  if (envelope.format !== 'zevrin-key-backup' || envelope.encryption.method !== 'password') {
    throw new Error('not a password backup');
  }
  const salt = Buffer.from(envelope.encryption.salt, 'base64url');
  const nonce = Buffer.from(envelope.encryption.nonce, 'base64url');
  const sealed = Buffer.from(envelope.payload, 'base64url');
  const decipher = createDecipheriv('aes-256-gcm', keyOf(password, salt), nonce);
  decipher.setAuthTag(sealed.subarray(sealed.length - tagBytes));
  const plaintext = Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - tagBytes)), decipher.final()]);
  process.stdout.write(plaintext.toString('utf8'));
}

function seal(file, password) {
  const salt = randomBytes(32);
  const nonce = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', keyOf(password, salt), nonce);
  const ciphertext = Buffer.concat([cipher.update(readFileSync(file)), cipher.final()]);
  const envelope = {
    format: 'zevrin-key-backup',
    version: 1,
    createdAt: new Date().toISOString(),
    encryption: { method: 'password', salt: salt.toString('base64url'), nonce: nonce.toString('base64url') },
    payload: Buffer.concat([ciphertext, cipher.getAuthTag()]).toString('base64url'),
  };
  process.stdout.write(JSON.stringify(envelope, null, 2));
}

const [mode, file, password] = process.argv.slice(2);
if (mode === 'open') open(file, password);
else if (mode === 'seal') seal(file, password);
else throw new Error(`unknown mode ${mode}`);
