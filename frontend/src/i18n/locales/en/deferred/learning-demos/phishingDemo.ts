// The password lesson's simulator: a lure mail and a look-alike sign-in page.
export default {
  title: 'Try it: how a password is phished',
  description:
    'Follow a convincing mail to a sign-in page that looks exactly like the real one, and see what the attacker receives the moment you sign in.',
  safeNoticeTitle: 'A safe practice area',
  safeNoticeDesc: 'Everything here is made up and stays on this screen: nothing you type is stored, logged or sent anywhere.',
  realPasswordWarning: 'Never type a real password here. Use the harmless sample instead.',
  insertDummyBtn: 'Insert Dummy',
  dummyPasswordSample: 'gravel+moss#47',
  mailSender: 'Emeraldpay Security Team',
  mailSubject: '[Action required] Unusual sign-in detected on your account',
  mailBody:
    'We noticed a sign-in to your account from an unknown device.\nIf this was not you, confirm your identity within 24 hours or your account will be suspended.',
  openLinkBtn: 'Confirm my account',
  hintEmail: 'The sender name, the logo and the urgent tone are all easy to fake. Look at where the button leads.',
  showUrlHint: 'Check the address',
  hideUrlHint: 'Hide the hint',
  urlHintTitle: 'The address is not the real one',
  urlHintDesc:
    'The real site is emeraldpay.test; this page is emera1dpay.test, with the digit 1 in place of the letter l. The padlock only proves you are talking to whoever holds the domain shown in the address bar; it cannot tell you whether that is the site you meant.',
  formTitle: 'Sign in to Emeraldpay',
  formSubtitle: 'Enter your password to continue',
  userLabel: 'Account',
  passwordLabel: 'Password',
  passwordPlaceholder: 'For example gravel+moss#47',
  loginBtn: 'Sign in',
  resetBtn: 'Start over',
  capturedTitle: 'Your password has been stolen',
  capturedDesc:
    "The page was the attacker's. It showed no error and may even have sent you on to the real site, so nothing seemed wrong.",
  attackerConsoleTitle: "The attacker's server",
  victimNoticeTitle: 'Why this works',
  victimNoticeDesc:
    'A password works wherever it is typed, and people cannot reliably tell a look-alike address from the real one. With a FIDO security key the browser hands over the real address, and a passkey made for the real site cannot sign in to any other.',
  tryAgainBtn: 'Try again',
};
