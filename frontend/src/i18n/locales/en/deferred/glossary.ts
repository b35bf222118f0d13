// The glossary: a primer and the terms by category. Related ids are the same in
// both languages; readings and aliases follow each language's needs.
import type { ContentSection } from '../../../../components/learning/content-blocks';
import type { GlossaryCategory } from '../../../../components/glossary/glossary-search';

export default {
  title: 'Glossary',
  subtitle: 'What the words around passkeys and security keys mean',
  tocTitle: 'Contents',
  searchPlaceholder: 'Search terms (e.g. CTAP, PIN, passkey)',
  noResults: 'No matching terms were found.',
  relatedLabel: 'Related terms',
  aliasLabel: 'Also called',
  clearSearch: 'Clear search',
  primer: {
    id: 'primer',
    title: 'Introduction: What is a passkey?',
    summary: 'Signing in without a password, in three minutes',
    blocks: [
      { type: 'p', text: 'A passkey replaces a password with a pair of keys. When you register with a service, your device or security key makes a private key, which it keeps, and a public key, which the service stores.' },
      { type: 'p', text: 'To sign in, the service sends a random challenge. After you unlock the key with your PIN, fingerprint or a touch, it signs the challenge with the private key, and the service checks the signature with the public key.' },
      { type: 'list', items: ['Nothing secret is stored at the service, so a data breach there leaks no sign-in secret.', 'The key signs only for the service it was registered with, so a fake site gets nothing usable.', 'There is nothing to type, reuse or forget but the PIN of your own key.'] },
      { type: 'note', tone: 'info', title: 'Where passkeys live', text: 'A passkey can be synced across your phone and computers by a password manager, or stay on one security key. Both are passkeys; the terms below explain the difference.' },
    ],
  } satisfies ContentSection,
  categories: [
    {
      id: 'basics',
      title: 'Basic terms',
      terms: [
        { id: 'passkey', term: 'Passkey', aliases: ['FIDO credential', 'Discoverable credential'], summary: 'A sign-in credential based on public-key cryptography that replaces the password.', body: ['A passkey is a key pair made for one service: the private key stays on your device or security key, the service keeps the public key. You sign in by unlocking the passkey with your PIN, fingerprint or face.', 'Passkeys follow the FIDO2 standards. They cannot be phished, guessed or leaked from the service.'], related: ['fido2', 'webauthn', 'security-key', 'discoverable'] },
        { id: 'fido', term: 'FIDO', reading: 'Fast IDentity Online', summary: 'The family of open standards for signing in without shared secrets.', body: ['FIDO standards let a device prove who you are with public-key cryptography instead of a password that the service must also know. They are developed by the FIDO Alliance.', 'The family includes U2F (a second factor after the password), UAF and FIDO2 (passwordless sign-in and passkeys).'], related: ['fido-alliance', 'fido2', 'u2f'] },
        { id: 'fido2', term: 'FIDO2', summary: 'The current FIDO standard, made of WebAuthn and CTAP.', body: ['FIDO2 joins two standards: WebAuthn, with which websites talk to the browser, and CTAP, with which the browser or operating system talks to an authenticator such as a security key.', 'FIDO2 makes passwordless sign-in and passkeys possible; it is also backwards compatible with U2F keys.'], related: ['webauthn', 'ctap', 'u2f'] },
        { id: 'webauthn', term: 'WebAuthn', reading: 'Web Authentication', summary: 'The web standard through which websites register and use passkeys.', body: ['WebAuthn is a W3C recommendation. A website calls it in the browser to create a credential (registration) or to get a signature (authentication).', 'The browser adds the site\u2019s real origin to every request, which is what makes passkeys resistant to phishing.'], related: ['fido2', 'ctap', 'rp'] },
        { id: 'ctap', term: 'CTAP', reading: 'Client to Authenticator Protocol', summary: 'The protocol between a computer or phone and an authenticator over USB, NFC or Bluetooth.', body: ['CTAP1 is the U2F protocol. CTAP 2.0 added PINs, passkeys stored on the key and user verification; CTAP 2.1 added credential management, fingerprint enrollment, authenticator settings such as minimum PIN length, and more.', 'Zevrin Ostrel speaks CTAP to your key directly over USB.'], related: ['fido2', 'u2f', 'authenticator'] },
        { id: 'u2f', term: 'U2F', reading: 'Universal 2nd Factor', aliases: ['CTAP1'], summary: 'The earlier FIDO standard for a security key as a second factor after the password.', body: ['With U2F you type your password and then touch the key. The key has no PIN and stores no credentials: each registration is handed to the service as an encrypted key handle.', 'FIDO2 keys usually still speak U2F, so older sites keep working.'], related: ['fido2', 'ctap', 'two-factor'] },
        { id: 'fido-alliance', term: 'FIDO Alliance', summary: 'The industry association that develops the FIDO standards and certifies products.', body: ['Its members include platform, device and service companies. Besides writing the standards it runs the FIDO Certified programme and the Metadata Service (MDS).'], related: ['fido', 'certification', 'mds'] },
      ],
    },
    {
      id: 'mechanism',
      title: 'How it works',
      terms: [
        { id: 'security-key', term: 'Security key', aliases: ['Hardware security key', 'FIDO key'], summary: 'A small dedicated device, often on USB or NFC, that holds passkeys and signs for you.', body: ['A security key keeps its private keys inside a chip that never hands them out. A touch confirms you are there; a PIN or fingerprint verifies it is you.', 'It works with any computer or phone that supports FIDO, without installing software.'], related: ['authenticator', 'passkey', 'pin', 'biometrics'] },
        { id: 'authenticator', term: 'Authenticator', summary: 'Whatever makes and uses FIDO credentials: a security key, or a phone or computer.', body: ['Roaming authenticators, such as security keys, move between devices. Platform authenticators are built into a phone or computer and are unlocked with its screen lock.'], related: ['security-key', 'ctap'] },
        { id: 'public-key', term: 'Public-key cryptography (private key / public key)', aliases: ['Asymmetric cryptography'], summary: 'Cryptography with a key pair: what the private key signs, the public key can check.', body: ['The private key must stay secret; the public key may be known by anyone. Knowing the public key does not reveal the private key.', 'FIDO uses this so that the service stores only public keys.'], related: ['signature', 'passkey'] },
        { id: 'signature', term: 'Signature', aliases: ['Digital signature'], summary: 'Proof, made with a private key, that data came from the holder of that key and was not changed.', body: ['At sign-in the authenticator signs the service\u2019s random challenge together with the site\u2019s identity. The service checks it with the stored public key. A signature cannot be reused for another sign-in.'], related: ['public-key'] },
        { id: 'phishing', term: 'Phishing', summary: 'Tricking people into entering their sign-in details on a fake site.', body: ['A fake site looks like the real one and forwards what you type, including one-time codes. Passwords and codes cannot tell real sites from fakes.', 'A passkey is bound to the real site\u2019s identity, so on a fake site there is nothing to sign for.'], related: ['rp', 'passkey'] },
        { id: 'two-factor', term: 'Two-factor / multi-factor authentication', aliases: ['2FA', 'MFA'], summary: 'Signing in with two or more kinds of proof: something you know, have or are.', body: ['A password plus a security key is two-factor. A passkey on a security key unlocked with its PIN combines possession and knowledge in one step.'], related: ['u2f', 'pin', 'biometrics'] },
        { id: 'synced-passkey', term: 'Synced passkey', aliases: ['Multi-device passkey'], summary: 'A passkey that a password manager or platform copies to all your devices.', body: ['Synced passkeys survive the loss of a phone and are convenient. Their safety depends on the account that syncs them.'], related: ['passkey', 'device-bound-passkey'] },
        { id: 'device-bound-passkey', term: 'Device-bound passkey', aliases: ['Single-device passkey'], summary: 'A passkey that never leaves the one authenticator it was made on, such as a security key.', body: ['It cannot be copied, which is what many organisations require. Register a spare key so that losing one key does not lock you out.'], related: ['passkey', 'synced-passkey', 'security-key'] },
      ],
    },
    {
      id: 'verification',
      title: 'Verifying who you are',
      terms: [
        { id: 'pin', term: 'PIN (security key PIN)', summary: 'The code that unlocks your security key, checked by the key itself.', body: ['The PIN is at least 4 characters (a key can demand more) and may contain letters. It never travels to the service.', 'A key allows 8 wrong PINs; after 3 in a row it must be plugged in again, and at 0 only a reset helps.'], related: ['min-pin-length', 'uv', 'reset'] },
        { id: 'biometrics', term: 'Biometrics (fingerprint)', summary: 'Verifying yourself with a body feature such as a fingerprint instead of the PIN.', body: ['On a key with a sensor, fingerprints are enrolled and matched inside the key. The PIN remains as the fallback.'], related: ['uv', 'pin'] },
        { id: 'up', term: 'UP (user presence)', summary: 'Proof that someone is physically there, usually a touch of the key.', body: ['A touch stops malware from using a plugged-in key without you. It says nothing about who touched it.'], related: ['uv'] },
        { id: 'uv', term: 'UV (user verification)', summary: 'Proof that it is the key\u2019s owner, by PIN or fingerprint.', body: ['Services can ask for UV to make a passkey a complete sign-in on its own. The key reports to the service whether UV was done.'], related: ['up', 'pin', 'biometrics', 'always-uv'] },
        { id: 'always-uv', term: 'Always UV', aliases: ['alwaysUv'], summary: 'A CTAP 2.1 setting that requires user verification for every use of the key.', body: ['With it on, even services that ask only for a touch get a PIN or fingerprint check.'], related: ['uv'] },
        { id: 'min-pin-length', term: 'Minimum PIN length', aliases: ['minPINLength'], summary: 'The shortest PIN a key accepts; CTAP 2.1 lets it be raised.', body: ['The default is 4. An administrator can raise it; only a reset lowers it again.'], related: ['pin', 'ctap'] },
      ],
    },
    {
      id: 'credentials',
      title: 'Registration and storage',
      terms: [
        { id: 'credential', term: 'Credential', summary: 'The key pair and data an authenticator makes for one account at one service.', body: ['A credential has an ID, a private key on the authenticator and a public key at the service. It is either discoverable (stored on the key) or non-discoverable.'], related: ['discoverable', 'non-discoverable', 'rp'] },
        { id: 'discoverable', term: 'Discoverable credential', aliases: ['Resident key'], summary: 'A credential stored on the authenticator together with the account, so you need not type a user name.', body: ['Passkeys are discoverable credentials. On a security key each one takes a slot of its limited storage.'], related: ['non-discoverable', 'slot', 'passkey'] },
        { id: 'non-discoverable', term: 'Non-discoverable credential', aliases: ['Non-resident key', 'Server-side credential'], summary: 'A credential whose data the service keeps and hands back to the key at sign-in.', body: ['The key can rebuild the private key from the credential ID, so nothing is stored on it and there is no limit. The service must know the account first.'], related: ['discoverable', 'zero-slot'] },
        { id: 'slot', term: 'Slot (storage)', summary: 'A place for one discoverable credential on a security key.', body: ['Keys hold from a few dozen to a few hundred passkeys, depending on the model. Manage Passkeys shows used and free slots.'], related: ['discoverable', 'zero-slot', 'health-check'] },
        { id: 'rp', term: 'RP (relying party)', aliases: ['RP ID'], summary: 'The service you sign in to, identified by its domain name (RP ID).', body: ['Each credential is bound to its RP ID. The browser checks that the site really belongs to that domain before asking the key.'], related: ['phishing', 'credential'] },
        { id: 'registration', term: 'Registration and authentication', aliases: ['Registration ceremony', 'Authentication ceremony'], summary: 'Creating a credential for a service, and later proving possession of it.', body: ['Registration (makeCredential) makes the key pair and gives the public key to the service. Authentication (getAssertion) signs a challenge with the private key.'], related: ['credential', 'attestation'] },
        { id: 'attestation', term: 'Attestation', summary: 'A statement signed by the maker\u2019s key that tells the service which model made a credential.', body: ['Services that must accept only certain models check attestation at registration; most consumer services do not ask for it.'], related: ['registration', 'aaguid'] },
      ],
    },
    {
      id: 'key-info',
      title: 'Key information',
      terms: [
        { id: 'aaguid', term: 'AAGUID', reading: 'Authenticator Attestation GUID', summary: 'A 128-bit identifier of an authenticator model, the same for every key of that model.', body: ['It tells the model, not the single key. Zevrin Ostrel uses it to look the model up in the MDS.'], related: ['mds', 'ledger'] },
        { id: 'mds', term: 'MDS (Metadata Service)', summary: 'The FIDO Alliance\u2019s signed list of authenticator models.', body: ['It gives each model\u2019s name, certification, capabilities and security notices. Zevrin Ostrel verifies its signature before use.'], related: ['aaguid', 'certification', 'fido-alliance'] },
        { id: 'certification', term: 'FIDO Certification', aliases: ['FIDO Certified'], summary: 'The FIDO Alliance\u2019s testing that a product follows the standards.', body: ['Functional certification checks interoperability; authenticator certification levels (L1 and higher) also assess how well keys are protected.'], related: ['mds', 'fido-alliance'] },
        { id: 'firmware', term: 'Firmware', summary: 'The software built into a key.', body: ['On many security keys it cannot be updated, for security. A flaw is fixed by replacing the key; the MDS reports such flaws.'], related: ['mds'] },
        { id: 'hmac-secret', term: 'hmac-secret', summary: 'A CTAP extension that derives a fixed secret from a credential and a given value.', body: ['It lets software use a key to encrypt data. Zevrin Ostrel uses it for ledger backups encrypted with a security key.'], related: ['backup'] },
        { id: 'nfc', term: 'NFC', reading: 'Near Field Communication', summary: 'Short-range radio with which a key is used by holding it against a phone.', body: ['With NFC a key can be used on a phone by a tap, without plugging it in. Zevrin Ostrel itself reaches keys over USB only.'], related: ['security-key'] },
      ],
    },
    {
      id: 'app',
      title: 'Terms used in this app',
      terms: [
        { id: 'ledger', term: 'Key ledger', aliases: ['Key Management'], summary: 'Zevrin Ostrel\u2019s list of your keys with nicknames, memos and your own fields.', body: ['It lives on this computer and identifies plugged-in keys by a credential of its own, made by each key.'], related: ['zero-slot', 'identify', 'aaguid'] },
        { id: 'zero-slot', term: 'Zero slot usage', summary: 'Registering a key in the ledger takes none of its passkey storage.', body: ['The ledger uses a non-discoverable credential, which is not stored on the key.'], related: ['non-discoverable', 'slot', 'ledger'] },
        { id: 'identify', term: 'Identify', summary: 'Finding out which ledger record the plugged-in key belongs to.', body: ['The key is asked to sign with its ledger credential; only the registered key can. A U2F key confirms the match with a touch (within 30 seconds); only the automatic identification when it is plugged in needs no touch.'], related: ['ledger'] },
        { id: 'reset', term: 'Reset (factory reset)', summary: 'Erasing a key\u2019s PIN, passkeys and fingerprints to return it to factory state.', body: ['It is accepted only within about 10 seconds after plugging in, with a touch. Afterwards the key must be registered again everywhere, including the ledger.'], related: ['pin', 'ledger'] },
        { id: 'health-check', term: 'Health check', summary: 'Zevrin Ostrel\u2019s check of a key\u2019s PIN, storage, fingerprints and operation.', body: ['It includes a test registration and sign-in that uses no slot, and rates each item.'], related: ['slot', 'pin'] },
        { id: 'backup', term: 'Backup', summary: 'An encrypted file of the ledger, to restore or move it.', body: ['It is encrypted with a password or with a security key\u2019s hmac-secret. Passkeys are never in it.'], related: ['ledger', 'hmac-secret'] },
        { id: 'kitting', term: 'Bulk Setup (kitting)', aliases: ['Kitting'], summary: 'Preparing many keys for distribution, one after another, with the same steps.', body: ['Initial PIN, ledger registration, minimum PIN length and forced PIN change can each be included.'], related: ['ledger', 'min-pin-length'] },
      ],
    },
  ] satisfies GlossaryCategory[],
};
