// The one-time-code lesson's simulator: password plus a 30-second code, on the
// genuine site and then relayed from a look-alike one.
export default {
  title: 'Try it: a one-time code against a look-alike site',
  description:
    'Sign in with a password and a code from an authenticator app, first on the genuine site, then on a look-alike site that forwards everything you type to the real one.',
  safeNoticeTitle: 'A safe practice area',
  safeNoticeDesc: 'Everything here is made up and stays on this screen: nothing you type is stored, logged or sent anywhere.',
  realPasswordWarning: 'Never type a real password here. Use the harmless sample instead.',
  insertDummyBtn: 'Insert Dummy',
  dummyPasswordSample: 'tulip+gear#86',
  factorKnowledge: 'Something you know',
  factorPossession: 'Something you have',
  factorInherent: 'Something you are',
  step1Title: 'Step 1: password',
  step1Desc: 'The first factor: something only you know.',
  step2Title: 'Step 2: one-time code',
  step2Desc: 'The second factor: the six digits your authenticator app shows right now.',
  userLabel: 'Account',
  passwordLabel: 'Password',
  passwordPlaceholder: 'For example tulip+gear#86',
  nextStepBtn: 'Next',
  otpLabel: 'One-time code',
  copyOtpBtn: 'OTPを入力欄にいれる',
  verifyBtn: 'Verify and sign in',
  otpExpiredError: 'This code has expired. Enter the code the app shows now.',
  otpInvalidError: 'This code is not right. Check the six digits in the app.',
  resetBtn: 'Start over',
  backToStep1: 'Back to the password',
  successTitle: 'Signed in with two factors',
  successDesc:
    'The password alone was not enough: the site also wanted the code that only your phone could show. That stops an attacker who only knows your password.',
  phishInterceptedTitle: 'The look-alike site got in with your code',
  phishInterceptedDesc:
    'The attacker passed your password and code on to the genuine site while the code was still valid. A one-time code proves you have the phone, but it does not know which site you typed it into.',
  attackerLogsTitle: "The attacker's relay server",
  totpStrengthNotice:
    "One-time codes still stop stolen and reused passwords. Against look-alike sites, only a method bound to the site's address helps: a FIDO security key or passkey.",
  phase1Badge: 'Genuine site',
  phase2Badge: 'Look-alike site',
  nextToPhishingBtn: 'Try the look-alike site',
  phishingNoticeBanner:
    'You are now on emera1dpay.test, a look-alike of emeraldpay.test. It shows the same form and forwards what you enter to the real site at once.',
  restartDemoBtn: 'Start again from the genuine site',
};
