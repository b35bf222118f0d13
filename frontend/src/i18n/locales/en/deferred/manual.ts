// The built-in documentation: one record per section, each written in content blocks.
import type { ContentSection } from '../../../../components/learning/content-blocks';

export default {
  title: 'Documentation',
  subtitle: 'User manual for Zevrin Ostrel',
  tocTitle: 'Contents',
  sections: [
    {
      id: 'overview',
      title: 'About This App',
      summary: 'What it does, supported keys, screen layout',
      blocks: [
        { type: 'p', text: 'Zevrin Ostrel manages FIDO security keys plugged into this computer over USB. It shows what a key is and what it can do, sets and changes its PIN and settings, lists and deletes the passkeys stored on it, enrolls fingerprints, resets it to factory state, tests it, and keeps a ledger of the keys you own.' },
        { type: 'h', text: 'Supported keys' },
        { type: 'list', items: ['FIDO2 keys speaking CTAP 2.0 or CTAP 2.1: every feature, as far as the key supports it.', 'U2F (CTAP1) only keys: key details and the Key Management ledger (see About U2F Only Keys).', 'Keys are reached over USB. Keys used only by NFC or Bluetooth are not listed.'] },
        { type: 'h', text: 'Screen layout' },
        {
          type: 'kv',
          items: [
            { k: 'Sidebar (left)', v: 'The tabs (Key Settings, Key Management, Bulk Setup, Playground, FIDO Training, Documentation, Glossary, Choosing a Key) and the tools (backup, model database, OS permissions, About, uninstall). The button at its top folds it to icons.' },
            { k: 'Header (top)', v: 'The training medal, the language, the key selector when several keys are plugged in, the refresh button and whether a key is connected, with its CTAP version.' },
            { k: 'Main area', v: 'The screen of the chosen tab, with notices above it.' },
          ],
        },
        { type: 'note', tone: 'info', title: 'Your keys stay yours', text: 'Zevrin Ostrel talks to the key directly. It never sends a PIN, a passkey or a fingerprint anywhere; its only network access is the download of the model database.' },
      ],
    },
    {
      id: 'setup',
      title: 'Setting Up a New Key',
      summary: 'Set up a brand-new key step by step',
      blocks: [
        { type: 'p', text: 'A new key has no PIN, so anyone who finds it can use it. When you plug in a FIDO2 key without a PIN, Key Settings shows the banner "This key has not been set up yet". Start setup opens a wizard that takes you through the steps below.' },
        { type: 'steps', items: ['Set a PIN: choose a PIN of at least the length the key asks for and enter it twice.', 'Enroll fingerprints (only on keys with a sensor): touch the sensor repeatedly until the progress is complete. You can skip this step.', 'Register in Key Management: give the key a nickname so that you can tell it apart later, as a new record or under an earlier record of the same key. You can skip this step too.', 'Register the key on the services you use (their security settings), and register a second key as a spare.'] },
        { type: 'note', tone: 'warn', title: 'Remember the PIN', text: 'Nobody can read the PIN back from the key. If you forget it, the only way back is a factory reset, which erases every passkey on the key.' },
      ],
    },
    {
      id: 'hardware',
      title: 'Reading the Key Information',
      summary: 'What each item on the Key Settings screen means',
      blocks: [
        { type: 'p', text: 'Key Settings shows what the key reports about itself. The refresh button in the header reads it again.' },
        {
          type: 'kv',
          items: [
            { k: 'CTAP Version', v: 'The newest protocol the key speaks: CTAP 2.1, CTAP 2.0 or U2F. Hovering it lists every version it supports.' },
            { k: 'Vendor ID (VID) / Product ID (PID)', v: 'USB numbers of the maker and the product. They tell the model family, not the single key.' },
            { k: 'AAGUID', v: 'The model identifier of a FIDO2 key. Zevrin Ostrel looks it up in the model database to show the official name.' },
            { k: 'Firmware', v: 'The version of the software inside the key, when the key reports it. It cannot be changed by Zevrin Ostrel.' },
            { k: 'PIN Protection', v: 'Whether a PIN is set, how many wrong tries are left before the key blocks, and the minimum PIN length.' },
            { k: 'Fingerprints', v: 'Whether the key has a fingerprint sensor.' },
            { k: 'Passkeys', v: 'Whether the key can list and delete its passkeys (credential management, CTAP 2.1).' },
            { k: 'Touch Sensor', v: 'The button or sensor that confirms you are present, and the largest message the key accepts.' },
            { k: 'Supported Extensions', v: 'Extra features such as hmac-secret (used by the ledger backup) or credProtect.' },
          ],
        },
      ],
    },
    {
      id: 'mds',
      title: 'Model Database (FIDO MDS)',
      summary: 'Official model names, certification levels and vulnerability reports',
      blocks: [
        { type: 'p', text: 'The FIDO Alliance publishes the Metadata Service (MDS): a signed list of authenticator models with their names, certification levels and security notices. Zevrin Ostrel downloads it, checks its signature against a built-in root certificate and keeps it on this computer.' },
        { type: 'steps', items: ['Open Model database in the sidebar tools.', 'Choose Update now. The first start offers the download once by itself.', 'Key Settings then shows the model name and certification of a connected FIDO2 key, found by its AAGUID.'] },
        { type: 'note', tone: 'danger', title: 'Security notices', text: 'When the database reports a security problem for your model, the key screen says so. Read the notice and consider replacing the key if it affects how you use it.' },
        { type: 'p', text: 'Keys without an AAGUID (U2F only keys) and models that are not listed show no entry; that alone says nothing bad about the key.' },
      ],
    },
    {
      id: 'health',
      title: 'Key Health Check',
      summary: 'Check the state of your key in one go',
      blocks: [
        { type: 'p', text: 'The Key Health Check card on Key Settings examines the key and rates each item as OK, Caution or Action needed.' },
        { type: 'list', items: ['Whether the key really works: a test registration and sign-in under the app\u2019s own test service (two touches), which uses no passkey storage and changes no settings.', 'The PIN: whether it is set and how many tries are left.', 'Remaining passkey storage.', 'Fingerprints, on keys with a sensor.', 'Whether the key is in the ledger, and the model database\u2019s notices.'] },
        { type: 'p', text: 'Choose Run check, enter the PIN when asked and touch the key when it flashes.' },
        { type: 'note', tone: 'info', title: 'U2F only keys', text: 'The health check needs CTAP2 and is not offered for U2F only keys.' },
      ],
    },
    {
      id: 'pin',
      title: 'Setting and Changing the PIN',
      summary: 'Managing the passcode that protects the key',
      blocks: [
        { type: 'p', text: 'The PIN stops someone who finds your key from using it. It is checked by the key itself and never leaves your computer; services never see it.' },
        { type: 'steps', items: ['On Key Settings choose Set New PIN (a key without a PIN) or Change PIN.', 'To change it, enter the current PIN first.', 'Enter the new PIN twice. It needs at least the minimum length shown on the PIN card (4 characters unless raised) and at most 63 bytes.'] },
        { type: 'h', text: 'Wrong PINs' },
        { type: 'list', items: ['The key allows 8 wrong PINs in total; a correct PIN restores the count.', 'After 3 wrong PINs in a row the key refuses further tries until it is unplugged and plugged in again.', 'At 0 tries left the PIN is blocked. Only a factory reset makes the key usable again, and it erases every passkey.'] },
        { type: 'note', tone: 'warn', title: 'Choose a PIN you can remember', text: 'A PIN may contain letters as well as digits. Avoid birthdays and runs like 1234.' },
      ],
    },
    {
      id: 'passkey',
      title: 'Managing Passkeys',
      summary: 'Inspecting and deleting credentials stored on the key',
      blocks: [
        { type: 'p', text: 'Manage Passkeys lists the passkeys (discoverable credentials) stored on the key: the service (RP ID), the user name and the display name, with how many slots are used and free.' },
        { type: 'steps', items: ['Choose Manage Passkeys on Key Settings and enter the PIN.', 'Find the passkey by its service and user name.', 'Delete removes it from the key after you confirm.'] },
        { type: 'note', tone: 'warn', title: 'Deleting cannot be undone', text: 'After deleting, you can no longer sign in to that service with this key. Remove the key from the service\u2019s security settings too, and make sure you have another way to sign in.' },
        { type: 'p', text: 'Listing needs credential management, a CTAP 2.1 feature (some earlier keys offer a preview of it). Non-discoverable credentials, such as the ledger\u2019s, are not stored on the key and are not listed.' },
      ],
    },
    {
      id: 'bio',
      title: 'Managing Fingerprints',
      summary: 'Enrolling, renaming and deleting fingerprints',
      blocks: [
        { type: 'p', text: 'On a key with a fingerprint sensor, a fingerprint can verify you instead of the PIN. The fingerprint is stored and compared only inside the key.' },
        { type: 'steps', items: ['Choose Manage Fingerprints and enter the PIN (a PIN is required before fingerprints can be enrolled).', 'Add a fingerprint and touch the sensor repeatedly, lifting your finger each time, until the progress is complete.', 'Give it a name, such as the finger, so that you can tell the prints apart.'] },
        { type: 'list', items: ['Rename changes the name kept for it.', 'Remove deletes the fingerprint from the key.', 'The PIN keeps working: after too many unrecognised fingerprints the key asks for the PIN.'] },
      ],
    },
    {
      id: 'advanced',
      title: 'Advanced Key Settings (CTAP 2.1)',
      summary: 'Minimum PIN length, forced PIN change, always-UV',
      blocks: [
        { type: 'p', text: 'Keys with CTAP 2.1 authenticator configuration offer these settings under Authenticator Settings. Each needs the PIN.' },
        {
          type: 'kv',
          items: [
            { k: 'Minimum PIN Length', v: 'Raises the shortest PIN the key accepts. It can only be raised; a factory reset returns it to the maker\u2019s value.' },
            { k: 'Force PIN Change', v: 'The key refuses to work with the current PIN until a new PIN is set. Useful when handing out keys with an initial PIN.' },
            { k: 'Always UV', v: 'Every use needs user verification (PIN or fingerprint), even where a service asks only for a touch.' },
          ],
        },
        { type: 'note', tone: 'info', title: 'Not on every key', text: 'Settings the key does not support are shown as unavailable.' },
      ],
    },
    {
      id: 'inventory',
      title: 'The Key Ledger',
      summary: 'Telling several physical keys apart',
      blocks: [
        { type: 'p', text: 'Keys of one model look alike and report the same information. The ledger in Key Management lets you give each key a nickname, a colour, a memo, tags and your own fields, and tells you which key is plugged in.' },
        { type: 'h', text: 'How a key is recognised' },
        { type: 'p', text: 'Registering makes a credential on the key under Zevrin Ostrel\u2019s own service name. It is non-discoverable, so it uses none of the key\u2019s passkey storage. To identify a key, Zevrin Ostrel asks it to sign with that credential: only the registered key can.' },
        { type: 'steps', items: ['Plug in the key and choose Register in Key Management on Key Settings.', 'Fill in the nickname and the other fields, enter the PIN if the key has one and touch the key.', 'Later, Identify in Key Management names the plugged-in key.'] },
        { type: 'p', text: 'Key Management searches, filters by tag, edits and deletes records, edits the template of your own fields and exports the ledger as CSV.' },
        { type: 'note', tone: 'info', title: 'After a reset', text: 'A reset makes the ledger\u2019s credential unusable too. Register the key again under its earlier record to keep its information.' },
      ],
    },
    {
      id: 'kitting',
      title: 'Bulk Setup',
      summary: 'Set up keys for distribution one after another (for administrators)',
      blocks: [
        { type: 'p', text: 'Bulk Setup prepares many keys the same way: plug in one key after another and each goes through the steps you chose.' },
        { type: 'list', items: ['Initial PIN', 'Registration in the ledger', 'Minimum PIN length', 'Forced PIN change, so that each user sets a PIN of their own'] },
        { type: 'steps', items: ['Choose the steps and their values.', 'Start, then plug in the first key and wait for it to finish.', 'Unplug it and plug in the next one. The log lists each key\u2019s outcome.'] },
        { type: 'note', tone: 'warn', title: 'One key at a time', text: 'Keep only the key being set up plugged in. Leaving the tab while the setup runs asks for confirmation.' },
      ],
    },
    {
      id: 'backup',
      title: 'Backing Up and Restoring the Ledger',
      summary: 'Saving and migrating nicknames and memos',
      blocks: [
        { type: 'p', text: 'Backup & Restore Key Inventory in the sidebar saves the ledger (records, field template and fingerprint names) in one encrypted file, and restores it on this or another computer. Imported records are merged with the ones already there.' },
        {
          type: 'kv',
          items: [
            { k: 'Security key encryption', v: 'Uses the hmac-secret feature of a key: the file opens only with that same key plugged in.' },
            { k: 'Password encryption', v: 'The file opens with the password. Choose a long one and keep it safe.' },
          ],
        },
        { type: 'note', tone: 'warn', title: 'What a backup does not hold', text: 'Passkeys and fingerprints live only in the keys and are never in the file. Nothing can be restored without the key or password used to encrypt it.' },
      ],
    },
    {
      id: 'reset',
      title: 'Resetting a Key to Factory State',
      summary: 'Returning a key to how it shipped',
      blocks: [
        { type: 'p', text: 'A factory reset erases the PIN, every passkey and every fingerprint on the key. Use it when the PIN is blocked or forgotten, or before handing the key to someone else.' },
        { type: 'p', text: 'For safety, FIDO2 keys accept a reset only within about 10 seconds after being plugged in, and only with a touch. The wizard guides you:' },
        { type: 'steps', items: ['Unplug the key (only that key may be connected).', 'Plug it in again.', 'Touch the key within 10 seconds while it flashes.'] },
        { type: 'note', tone: 'danger', title: 'Services lose the key', text: 'Every sign-in that used a passkey or credential of this key stops working. Make sure you can sign in another way first.' },
      ],
    },
    {
      id: 'playground',
      title: 'FIDO Authentication Playground',
      summary: "Try registration and authentication and inspect the key's responses",
      blocks: [
        { type: 'p', text: 'The Playground plays a service on this computer: it registers the key and signs in with it, and shows what the key answered.' },
        { type: 'steps', items: ['Choose the options: user name, whether a passkey is stored on the key (resident key), user verification, attestation and algorithms.', 'Register and touch the key (with the PIN if needed).', 'Authenticate with the new credential and compare the results.'] },
        { type: 'list', items: ['Flags: user present (UP), user verified (UV).', 'The credential ID, public key, AAGUID and sign counter.', 'The attestation and whether its signature checks out.'] },
        { type: 'note', tone: 'info', title: 'Storage', text: 'A credential registered as a passkey uses a slot on the key. Delete it later in Manage Passkeys.' },
      ],
    },
    {
      id: 'u2f',
      title: 'About U2F Only Keys',
      summary: 'What works and what does not on CTAP1 keys',
      blocks: [
        { type: 'p', text: 'U2F (CTAP1) is the earlier FIDO protocol for a second factor after a password. U2F only keys have no PIN and store no passkeys.' },
        {
          type: 'kv',
          items: [
            { k: 'Works', v: 'Key details, registration in the ledger and identification. Identify in Key Management confirms the key with a touch (within 30 seconds); only the automatic identification when the key is plugged in needs no touch.' },
            { k: 'Not available', v: 'PIN, passkeys, fingerprints, settings, the health check and factory reset.' },
          ],
        },
      ],
    },
    {
      id: 'troubleshooting',
      title: 'Troubleshooting',
      summary: 'What to do when a key is not detected',
      blocks: [
        { type: 'steps', items: ['Unplug the key and plug it into another USB port, without a hub.', 'Check that the system grants you the key: see OS Permissions & Troubleshooting in the sidebar. On Linux a udev rule gives keys to the user at the computer.', 'Close programs that may hold the key, such as browsers waiting for a touch.', 'Restart Zevrin Ostrel.'] },
        {
          type: 'kv',
          items: [
            { k: 'Permission denied', v: 'The system lists the key but does not let you open it: install the udev rule and plug the key in again.' },
            { k: 'The key does not react', v: 'Touch it when it flashes; an operation waits about 30 seconds for the touch.' },
            { k: 'PIN blocked', v: 'After too many wrong PINs only a factory reset helps.' },
          ],
        },
      ],
    },
    {
      id: 'data',
      title: 'Stored Data and Uninstalling',
      summary: 'What is stored where, and what gets removed',
      blocks: [
        { type: 'p', text: 'Zevrin Ostrel keeps its data in folders named after its identifier com.zevrin.ostrel, readable only by you.' },
        {
          type: 'kv',
          items: [
            { k: '~/.local/share/com.zevrin.ostrel', v: 'The ledger (keys.json, ledger_template.json), fingerprint names (fingerprints.json), the model database (mds.jwt, mds.json) and the window\u2019s settings (language, training progress and the like).' },
            { k: '~/.local/share/com.zevrin.ostrel/logs', v: 'The log app.log; it rolls over at 1 MiB and keeps the five newest old files. PINs are never logged.' },
            { k: '~/.config/com.zevrin.ostrel, ~/.cache/com.zevrin.ostrel', v: 'Folders the program may use for settings and temporary files; they go with the data.' },
          ],
        },
        { type: 'p', text: 'Uninstall Application in the sidebar removes the program. You choose whether to keep the data or erase these folders.' },
        { type: 'note', tone: 'info', title: 'Keys are untouched', text: 'Uninstalling changes nothing on the keys: passkeys, PINs and fingerprints stay on them.' },
      ],
    },
  ] satisfies ContentSection[],
};
