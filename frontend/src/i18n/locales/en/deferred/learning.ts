// The FIDO training course: the frame's labels, the ten lessons and the
// completion certificate. The simulators' texts join them from their own files.
import pinRetryDemo from './learning-demos/pinRetryDemo';
import phishingDemo from './learning-demos/phishingDemo';
import totpDemo from './learning-demos/totpDemo';
import fidoDomainDemo from './learning-demos/fidoDomainDemo';
import registerAuthDemo from './learning-demos/registerAuthDemo';

const courseTexts = {
  title: 'FIDO Training',
  subtitle: 'Learn how FIDO authentication and security keys work',
  intro:
    'Ten short modules explain why passwords get stolen, how passkeys and security keys stop that, and what the PIN, fingerprints and a reset mean for you. Answer every question of a module correctly to complete it; when all are complete you can save a certificate.',
  progressLabel: '{done} / {total} training modules completed',
  minutesLabel: 'About {minutes} min',
  backToList: 'Back to training',
  previous: 'Previous module',
  next: 'Next module',
  keyPointsTitle: 'Key points of this training',
  quizTitle: 'Check your understanding',
  quizCorrect: 'Correct',
  quizIncorrect: 'Think about it once more',
  retry: 'Answer again',
  completed: 'Completed',
  completeHint: 'Answer every question correctly to complete this training module.',
  allCompleted: 'You have completed all training modules. You are ready to use your security key safely.',
  resetProgress: 'Reset progress',
  lessons: [
    {
      id: 'password-phishing',
      title: 'The Limits of Passwords',
      summary: 'Why do passwords get stolen so easily?',
      minutes: 3,
      blocks: [
        { type: 'p', text: 'A password is a secret you type. Whoever knows it can sign in as you, from anywhere in the world, and the service cannot tell the difference.' },
        { type: 'h', text: 'How passwords are stolen' },
        {
          type: 'list',
          items: [
            'Phishing: a fake sign-in page that looks exactly like the real one collects what you type.',
            'Leaks: a service is broken into and its password database is published.',
            'Reuse: a password leaked from one service is tried on every other service (credential stuffing).',
            'Guessing: short or common passwords are found by trying many candidates.',
          ],
        },
        { type: 'note', tone: 'warn', title: 'A careful eye is not enough', text: 'A fake page can copy the real logo, the layout and even a padlock in the address bar. Its address may differ by a single letter, which is easy to miss in a hurry.' },
        { type: 'p', text: 'Try the simulator below: it shows what happens to a password typed into a fake page.' },
      ],
      demo: 'phishingDemo',
      keyPoints: [
        'Anyone who knows your password can sign in as you.',
        'Phishing pages are hard to tell from the real ones by looking.',
        'A password reused on several services falls everywhere at once when one of them leaks.',
      ],
      quiz: [
        {
          question: 'How does phishing usually steal a password?',
          choices: ['It reads the password from the security key', 'You type it into a fake page that looks like the real one', 'It guesses it from your screen brightness'],
          answer: 1,
          explanation: 'A phishing page imitates the real sign-in page and simply records what you type into it.',
        },
        {
          question: 'Why is using the same password on several services dangerous?',
          choices: ['A leak at one service lets attackers into the others too', 'Services refuse passwords used elsewhere', 'The password expires sooner'],
          answer: 0,
          explanation: 'Attackers try leaked e-mail and password pairs on many services. One leak then opens every account that shares the password.',
        },
      ],
    },
    {
      id: 'auth-factors-totp',
      title: 'The Three Factors of Authentication',
      summary: 'What are two-step, two-factor, and multi-factor authentication?',
      minutes: 3,
      blocks: [
        { type: 'p', text: 'There are three kinds of proof that you are you, called authentication factors.' },
        {
          type: 'kv',
          items: [
            { k: 'Knowledge', v: 'Something you know: a password or a PIN.' },
            { k: 'Possession', v: 'Something you have: a security key, a smartphone, a code generator.' },
            { k: 'Inherence', v: 'Something you are: a fingerprint or your face.' },
          ],
        },
        { type: 'p', text: 'Two-factor or multi-factor authentication combines different kinds of factor. Two-step verification only means two steps; a password followed by a second password is two steps but still one factor.' },
        { type: 'h', text: 'The limit of one-time codes' },
        { type: 'p', text: 'A six-digit code from an app or a text message adds possession, but it is still something you type. A phishing page can ask for the code too and pass it to the real service within the 30 seconds it is valid.' },
      ],
      demo: 'totpDemo',
      keyPoints: [
        'The three factors are knowledge, possession and inherence.',
        'Two-factor authentication combines two different kinds of factor.',
        'One-time codes can be phished because you type them yourself.',
      ],
      quiz: [
        {
          question: 'Which of these is an example of the possession factor?',
          choices: ['Your password', 'A security key', 'Your fingerprint'],
          answer: 1,
          explanation: 'A security key is something you have. A password is knowledge and a fingerprint is inherence.',
        },
        {
          question: 'What is the weakness of a six-digit one-time code?',
          choices: ['It cannot be used on smartphones', 'It never expires', 'A fake page can ask for it and relay it to the real service in time'],
          answer: 2,
          explanation: 'The code is valid for a short time, but long enough for a phishing page to pass it on at once.',
        },
      ],
    },
    {
      id: 'fido-anti-phishing',
      title: 'FIDO Authentication (Passkeys)',
      summary: 'Global FIDO standards and automatic phishing resistance',
      minutes: 4,
      blocks: [
        { type: 'p', text: 'FIDO is a set of open standards for signing in without sending a secret over the network. The sign-in credential that FIDO creates is called a passkey.' },
        {
          type: 'fidoFlow',
          clientTitle: 'Your side',
          clientDevice: 'Browser + key',
          step1: 'Verify yourself on the key with your PIN or fingerprint',
          step2: 'The key signs the challenge with the private key for this site',
          arrowLabel: 'Only the signature is sent',
          arrowNote: 'No password crosses the network',
          serverTitle: 'Service',
          serverDevice: 'Web server',
          step3: 'Checks the signature with the stored public key',
          step4: 'The signature matches: you are signed in',
        },
        { type: 'h', text: 'Why fake sites get nothing' },
        { type: 'p', text: 'When a passkey is created, the browser ties it to the site\u2019s domain. On a fake site with another domain the browser does not offer that passkey at all, so there is nothing you could hand over by mistake.' },
        {
          type: 'fidoStructure',
          title: 'How FIDO2 is built',
          subtitle: 'Two standards working together',
          serverTitle: 'Service (relying party)',
          serverDesc: 'Keeps your public key and checks signatures.',
          webauthnTitle: 'WebAuthn',
          webauthnScope: 'Service \u2194 browser',
          webauthnDesc: 'The web standard the site uses to ask for a passkey.',
          clientTitle: 'Browser / OS',
          clientDesc: 'Checks the site\u2019s domain and passes the request on.',
          ctapTitle: 'CTAP',
          ctapScope: 'Browser \u2194 key',
          ctapDesc: 'How the computer talks to a security key over USB or NFC.',
          authenticatorTitle: 'Authenticator',
          authenticatorDesc: 'Holds the private key and verifies you with a PIN or fingerprint.',
          fido2Label: 'FIDO2 = WebAuthn + CTAP',
          fido2Desc: 'The older U2F keys speak CTAP1; keys of today speak CTAP 2.0 or 2.1.',
        },
      ],
      demo: 'fidoDomainDemo',
      keyPoints: [
        'FIDO signs a challenge with a private key that never leaves your device.',
        'You prove yourself to your own key with a PIN or fingerprint, not to the server.',
        'A passkey works only on the site it was made for, so phishing sites get nothing.',
      ],
      quiz: [
        {
          question: 'What is FIDO?',
          choices: ['An open standard for signing in with public-key cryptography', 'A password manager', 'A type of USB cable'],
          answer: 0,
          explanation: 'FIDO standards let you sign in with a key pair: the service holds only the public key.',
        },
        {
          question: 'How are you verified when you sign in with FIDO?',
          choices: ['The server checks your PIN', 'You type a code sent by e-mail', 'Your key checks your PIN or fingerprint locally and then signs'],
          answer: 2,
          explanation: 'The PIN or fingerprint is checked on your own device. The server only receives and checks a signature.',
        },
        {
          question: 'Why does FIDO refuse to work on a fake site?',
          choices: ['Fake sites are blocked by the antivirus', 'The passkey is bound to the real site\u2019s domain, and the browser checks it', 'The key recognises the site\u2019s logo'],
          answer: 1,
          explanation: 'The browser gives the key the domain it is really on. A passkey made for the real domain does not answer for another one.',
        },
      ],
    },
    {
      id: 'what-is-security-key',
      title: 'What is a Security Key?',
      summary: 'Two types of passkeys and dedicated hardware security keys',
      minutes: 4,
      blocks: [
        { type: 'p', text: 'Passkeys come in two kinds, depending on where the private key lives.' },
        {
          type: 'kv',
          items: [
            { k: 'Synced passkey', v: 'Stored in a phone or computer account and copied to your other devices. Convenient: a new phone already has it.', icons: ['smartphone', 'laptop'] },
            { k: 'Device-bound passkey', v: 'Stays on one device, such as a security key, and can never be copied off it.', icons: ['securityKey'] },
          ],
        },
        { type: 'p', text: 'A security key is a small dedicated device for FIDO, plugged into USB or held against a phone (NFC). Its private keys are made inside it and never leave it, not even to this program.' },
        { type: 'note', tone: 'info', title: 'What this program does with your key', text: 'Zevrin Ostrel sets the PIN, lists and deletes passkeys, enrolls fingerprints and resets the key. It never sees or exports the private keys.' },
      ],
      keyPoints: [
        'Synced passkeys are copied across your devices through an account.',
        'Device-bound passkeys stay on one device, such as a security key.',
        'A security key proves you with something you have plus a PIN or fingerprint.',
      ],
      quiz: [
        {
          question: 'How does a synced passkey differ from a device-bound one?',
          choices: ['A synced passkey is copied to your other devices through an account', 'A synced passkey needs no device at all', 'A device-bound passkey is sent to the server'],
          answer: 0,
          explanation: 'Synced passkeys travel with your account; device-bound passkeys never leave the device they were made on.',
        },
        {
          question: 'What is the main advantage of a hardware security key?',
          choices: ['It remembers your passwords', 'Its private keys cannot be copied off it', 'It works without any service supporting it'],
          answer: 1,
          explanation: 'The private keys are made inside the key and cannot be taken out, so a copy can never end up with someone else.',
        },
        {
          question: 'How does a security key verify that it is you?',
          choices: ['It reads your e-mail address', 'It checks the PIN or fingerprint you give it, and you touch it', 'It asks the server for your password'],
          answer: 1,
          explanation: 'The key checks its own PIN or fingerprint (user verification) and a touch shows a person is present.',
        },
      ],
    },
    {
      id: 'pin-role',
      title: 'What the PIN does',
      summary: 'A code that stops someone who finds your key from using it',
      minutes: 3,
      blocks: [
        { type: 'p', text: 'The security key\u2019s PIN unlocks the key itself. It is checked inside the key and never sent to any service.' },
        {
          type: 'secretFlow',
          title: 'Where the secrets go',
          browserTitle: 'Browser',
          serverTitle: 'Service',
          legend: { secret: 'A secret that crosses the network', local: 'A secret that stays on your own device', safe: 'Useless if stolen' },
          lanes: [
            {
              title: 'Password',
              deviceIcon: 'keyboard',
              deviceTitle: 'Keyboard',
              device: [{ text: 'You type the password', kind: 'secret', step: 1 }],
              toBrowser: [{ text: 'Password', dir: 'right', kind: 'secret', step: 1 }],
              browser: [{ text: 'Holds the password', kind: 'secret', step: 2 }],
              toServer: [{ text: 'Password', dir: 'right', kind: 'secret', step: 2 }],
              server: [{ text: 'Compares it with what it stored', kind: 'secret', step: 3 }],
              summary: 'The secret itself travels to the service and can be caught or leaked on the way.',
              tone: 'danger',
            },
            {
              title: 'Security key',
              deviceIcon: 'securityKey',
              deviceTitle: 'Security key',
              device: [
                { text: 'Checks the PIN inside the key', kind: 'local', step: 4 },
                { text: 'Signs with the private key', kind: 'local', step: 5 },
              ],
              toBrowser: [
                { text: 'Challenge', dir: 'left', kind: 'safe', step: 3 },
                { text: 'Signature', dir: 'right', kind: 'safe', step: 6 },
              ],
              browser: [
                { text: 'Adds the site\u2019s domain', kind: 'safe', step: 2 },
                { text: 'Passes the signature on', kind: 'safe', step: 7 },
              ],
              toServer: [
                { text: 'Challenge', dir: 'left', kind: 'safe', step: 1 },
                { text: 'Signature', dir: 'right', kind: 'safe', step: 7 },
              ],
              server: [
                { text: 'Sends a random challenge', kind: 'safe', step: 1 },
                { text: 'Checks with the public key', kind: 'safe', step: 8 },
              ],
              summary: 'The PIN and the private key never leave the key; what crosses the network is useless to a thief.',
              tone: 'safe',
            },
          ],
          note: { title: 'The PIN alone is not enough', text: 'Someone who learns your PIN still needs the key in hand, and someone who finds the key still needs the PIN.' },
        },
        { type: 'h', text: 'Choosing a PIN' },
        { type: 'list', items: ['At least 4 characters; many services and administrators ask for 6 or more.', 'Avoid birthdays, 1234 and repeated digits.', 'Letters may be used too; a longer PIN is harder to guess.'] },
      ],
      keyPoints: [
        'The PIN is checked inside the security key, never by the service.',
        'The PIN and the key together protect you: one without the other is useless.',
        'Pick a PIN that is not easy to guess, such as a birthday or 1234.',
      ],
      quiz: [
        {
          question: 'Where is the security key\u2019s PIN checked?',
          choices: ['On the service\u2019s server', 'Inside the security key', 'In your e-mail account'],
          answer: 1,
          explanation: 'The key itself compares the PIN; it never travels over the network.',
        },
        {
          question: 'Which PIN is safest?',
          choices: ['1234', 'Your date of birth', 'A longer code that is not tied to you'],
          answer: 2,
          explanation: 'A longer PIN unrelated to you is hardest to guess within the few attempts the key allows.',
        },
      ],
    },
    {
      id: 'biometrics-role',
      title: 'What fingerprints (biometrics) do',
      summary: 'Verify yourself with your finger instead of the PIN',
      minutes: 3,
      blocks: [
        { type: 'p', text: 'A security key with a fingerprint sensor can verify you with a finger instead of the PIN. The fingerprint is stored and compared inside the key and never leaves it.' },
        {
          type: 'steps',
          items: ['Set a PIN on the key first: fingerprints need one.', 'Enroll a finger in Key Settings by touching the sensor several times.', 'When signing in, a touch of an enrolled finger replaces typing the PIN.'],
        },
        { type: 'note', tone: 'info', title: 'The PIN stays the fallback', text: 'After several failed fingerprint readings the key asks for the PIN instead. With the PIN you can also enroll your fingers again.' },
      ],
      keyPoints: [
        'A fingerprint replaces typing the PIN; the PIN is still needed as a fallback.',
        'Fingerprint data stays inside the key.',
        'When fingerprints keep failing, use the PIN and enroll the finger again.',
      ],
      quiz: [
        {
          question: 'What does the fingerprint replace when you sign in?',
          choices: ['Typing the PIN', 'The security key itself', 'The service\u2019s account'],
          answer: 0,
          explanation: 'The fingerprint is another way of user verification on the key, in place of the PIN.',
        },
        {
          question: 'Your fingerprint is no longer recognised. What do you do?',
          choices: ['Throw the key away', 'Use the PIN, then enroll the finger again', 'Reset the key at once'],
          answer: 1,
          explanation: 'The PIN still works. With it you can sign in and enroll the finger again; a reset would erase all passkeys.',
        },
      ],
    },
    {
      id: 'pin-block',
      title: 'What happens if you get the PIN wrong many times?',
      summary: 'How PIN locking (blocking) works',
      minutes: 4,
      blocks: [
        { type: 'p', text: 'To stop anyone from guessing the PIN, a security key counts wrong PINs. A key allows 8 attempts in all; the count goes back to 8 after a correct PIN.' },
        {
          type: 'steps',
          items: ['After 3 wrong PINs in a row the key stops accepting PINs until it is unplugged and plugged in again.', 'Each further wrong PIN lowers the attempts left.', 'At 0 attempts left the PIN is blocked for good: only a reset makes the key usable again.'],
        },
        { type: 'note', tone: 'danger', title: 'A blocked PIN cannot be unblocked', text: 'No service and no administrator can unlock it. The reset that follows erases every passkey on the key.' },
        { type: 'p', text: 'Key Settings shows the attempts left. Try the simulator below to see how the counter behaves.' },
      ],
      demo: 'pinRetries',
      keyPoints: [
        'After 3 wrong PINs in a row, unplug the key and plug it in again before trying once more.',
        'Stop and think when few attempts are left; look at the count in Key Settings.',
        'At 0 attempts the PIN is blocked and only a reset, which erases everything, helps.',
      ],
      quiz: [
        {
          question: 'You entered a wrong PIN three times in a row. What do you do first?',
          choices: ['Keep trying other PINs', 'Reset the key', 'Unplug the key, plug it in again, and try carefully'],
          answer: 2,
          explanation: 'After three wrong PINs the key waits for a new power-up. Re-inserting it lets you try again, with fewer attempts left.',
        },
        {
          question: 'What happens when no PIN attempts are left?',
          choices: ['The PIN is blocked and only a reset makes the key usable again', 'The key unlocks after a day', 'The service sends you a new PIN'],
          answer: 0,
          explanation: 'A blocked PIN cannot be recovered. A reset makes the key usable but erases its passkeys.',
        },
      ],
    },
    {
      id: 'reset',
      title: 'About resetting',
      summary: 'Returning the key to its out-of-the-box state',
      minutes: 2,
      blocks: [
        { type: 'p', text: 'A reset returns the security key to how it shipped. The PIN, every passkey and every fingerprint are erased and cannot be brought back.' },
        { type: 'list', items: ['You lose access to every service that used a passkey on this key, unless you have another way to sign in there.', 'For security, a key accepts the reset only within about 10 seconds of being plugged in, and only with a touch.', 'Zevrin Ostrel guides you through unplugging, re-inserting and touching the key.'] },
        { type: 'note', tone: 'warn', title: 'Before resetting', text: 'Make sure you can sign in to your services another way (a spare key or recovery codes) and remove the old key from their settings afterwards.' },
      ],
      keyPoints: [
        'A reset erases the PIN, all passkeys and all fingerprints.',
        'The erased passkeys cannot be restored.',
        'The reset must be confirmed by touching the key right after plugging it in.',
        'Prepare another way to sign in before you reset.',
      ],
      quiz: [
        {
          question: 'What does a reset do?',
          choices: ['It only changes the PIN', 'It erases the PIN, all passkeys and all fingerprints', 'It backs up the passkeys to the computer'],
          answer: 1,
          explanation: 'A reset returns the key to its factory state; everything stored on it is gone.',
        },
      ],
    },
    {
      id: 'spare-and-lost',
      title: 'Preparing for a lost key',
      summary: 'Being prepared so a lost key is not a problem',
      minutes: 3,
      blocks: [
        { type: 'p', text: 'A security key can be lost or broken. Because its passkeys cannot be copied, the way to be prepared is a second key registered everywhere the first one is.' },
        { type: 'steps', items: ['Register a spare key on every service, right after the main key.', 'Keep the spare in a safe place at home.', 'Also keep the recovery codes the services offer.', 'When a key is lost, sign in with the spare and remove the lost key from each service.'] },
        { type: 'p', text: 'The key ledger in Key Management helps you keep track of which key is which and where it is used.' },
      ],
      keyPoints: [
        'Register at least two keys on every service.',
        'Keep recovery codes in a safe place.',
        'Remove a lost key from your services as soon as possible.',
      ],
      quiz: [
        {
          question: 'What is the most important preparation against losing your key?',
          choices: ['Write the PIN on the key', 'Register a spare key on your services in advance', 'Never unplug the key'],
          answer: 1,
          explanation: 'With a registered spare you can still sign in and then remove the lost key.',
        },
      ],
    },
    {
      id: 'register-and-authenticate',
      title: 'Practice: Registration and authentication',
      summary: 'Experience the flow from registering with a service to signing in, using a simulator',
      minutes: 6,
      blocks: [
        { type: 'p', text: 'Using a security key has two phases: registration, done once per service, and authentication, done at every sign-in.' },
        {
          type: 'kv',
          items: [
            { k: 'Registration', v: 'The key makes a new key pair for the service. The service stores the public key; the private key stays in the key.' },
            { k: 'Authentication', v: 'The service sends a challenge; after your PIN or fingerprint and a touch, the key signs it, and the service checks the signature.' },
          ],
        },
        { type: 'h', text: 'Saved on the key, or not' },
        { type: 'p', text: 'A discoverable credential (a passkey saved on the key) lets you sign in without typing a user name; it uses one of the key\u2019s limited slots. A non-discoverable credential is not stored on the key and needs the user name first.' },
        { type: 'p', text: 'Walk through both phases in the simulator below, then try them for real with your own key in the Playground.' },
      ],
      demo: 'registerAuthDemo',
      keyPoints: [
        'Register the key with a service before you can sign in with it.',
        'At sign-in the key signs a challenge after verifying you.',
        'The service keeps only the public key, which is useless to a thief.',
        'A passkey saved on the key lets you sign in without a user name and uses a slot.',
        'The Playground lets you try registration and sign-in safely with your own key.',
      ],
      quiz: [
        {
          question: 'What has to happen before you can sign in with a security key?',
          choices: ['The key must be reset', 'The key must be registered with the service', 'The PIN must be sent to the service'],
          answer: 1,
          explanation: 'Registration gives the service the public key it needs to check your signatures later.',
        },
        {
          question: 'How is your identity checked at sign-in?',
          choices: ['The service compares your password', 'The key signs the service\u2019s challenge and the service checks the signature with the public key', 'The browser sends your fingerprint to the service'],
          answer: 1,
          explanation: 'Only a signature made with the private key matches the public key the service stored.',
        },
        {
          question: 'What is true of the method that saves the passkey on the key?',
          choices: ['It lets you sign in without typing a user name, and uses a slot on the key', 'It stores your password on the key', 'It needs no PIN ever'],
          answer: 0,
          explanation: 'A discoverable credential is kept in one of the key\u2019s slots, so the key can offer it without a user name.',
        },
      ],
    },
  ],
  certificate: {
    button: 'Download certificate',
    dialogTitle: 'Download certificate',
    dialogDescription: 'The name you enter is printed on the certificate together with the completion date. It is not saved on this computer.',
    nameLabel: 'Name',
    namePlaceholder: 'e.g. Alex Morgan',
    nameRequired: 'Enter a name.',
    download: 'Save PDF',
    generating: 'Creating...',
    success: 'The certificate has been saved.',
    failed: 'The certificate could not be created. Please try again.',
    saveDialogTitle: 'Save the certificate',
    text: {
      title: 'Certificate of Completion',
      subtitle: 'FIDO Training',
      presentedTo: 'This is to certify that',
      nameSuffix: '',
      body: 'has completed all of the FIDO Training in Zevrin Ostrel and has learned the basics of using a security key safely.',
      dateLabel: 'Date of completion',
      issuer: 'Issued by',
      seal: 'PASSED',
    },
  },
};

export default { ...courseTexts, pinRetryDemo, phishingDemo, totpDemo, fidoDomainDemo, registerAuthDemo };
