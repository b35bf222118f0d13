// The guide to choosing a security key: static sections and a closing buying hint.
import type { ContentSection } from '../../../../components/learning/content-blocks';

export default {
  title: 'Choosing a Security Key',
  subtitle: 'Points to check so you pick a key that fits your devices and purpose',
  tocTitle: 'Contents',
  sections: [
    {
      id: 'intro',
      title: 'Introduction',
      summary: 'What to look at when choosing',
      blocks: [
        { type: 'p', text: 'Security keys differ less in safety than in how they fit your devices and habits. Answer these five questions and the choice becomes easy.' },
        { type: 'steps', items: ['Does the connector fit the devices you use?', 'Do you need to use it on a smartphone by tapping (NFC)?', 'Passkey-only, multi-function or fingerprint key? They differ in price.', 'Can it store enough passkeys?', 'Is it FIDO Certified, and sold by a trustworthy seller?'] },
      ],
    },
    {
      id: 'connector',
      title: 'USB Connector',
      summary: 'Match the port on your devices',
      blocks: [
        { type: 'p', text: 'Keys come with a USB-A or a USB-C plug, and some have both. Choose the plug of the device you sign in on most.' },
        {
          type: 'kv',
          items: [
            { k: 'USB-A', v: 'The wide rectangular port of many desktop and older laptop computers.', icons: ['laptop'] },
            { k: 'USB-C', v: 'The small oval port of recent laptops, tablets and most smartphones.', icons: ['laptop', 'smartphone'] },
          ],
        },
        { type: 'note', tone: 'info', title: 'Adapters', text: 'An adapter works, but it is easy to lose and may stick out. A key with the right plug is more comfortable every day.' },
      ],
    },
    {
      id: 'nfc',
      title: 'NFC (Tap to Use)',
      summary: 'Check this if you use a smartphone',
      blocks: [
        { type: 'p', text: 'With NFC you hold the key against the back of a phone instead of plugging it in. Most current phones support FIDO keys by NFC.' },
        { type: 'list', items: ['Phones with a USB-C port can also use a USB-C key directly.', 'NFC is handy when one key serves both your computer and your phone.', 'Zevrin Ostrel manages keys over USB, so an NFC key should also have a USB plug.'] },
      ],
    },
    {
      id: 'features',
      title: 'Features and Price',
      summary: 'Passkey-only, multi-function and fingerprint keys',
      blocks: [
        {
          type: 'kv',
          items: [
            { k: 'Passkey-only (FIDO) keys', v: 'FIDO2 and U2F only. The most affordable, and enough for signing in to web services.' },
            { k: 'Multi-function keys', v: 'FIDO plus other functions such as one-time passwords, smart card (PIV) or OpenPGP. For organisations and technical uses.' },
            { k: 'Fingerprint keys', v: 'A sensor verifies you instead of the PIN. The most expensive, and convenient when you sign in often.' },
          ],
        },
        { type: 'p', text: 'For most people a passkey-only key with a PIN is enough. Pay for more only when you know you need it.' },
      ],
    },
    {
      id: 'storage',
      title: 'Number of Passkeys It Can Store',
      summary: 'Check this if you use many services',
      blocks: [
        { type: 'p', text: 'Each passkey stored on a key takes one slot. Depending on the model a key holds from a few dozen to a few hundred passkeys.' },
        { type: 'list', items: ['Sign-ins as a second factor after the password, and the Zevrin Ostrel ledger, use no slot.', 'If you plan to replace many passwords with passkeys on the key, choose a model with more slots.', 'Manage Passkeys shows how many slots are used and free.'] },
      ],
    },
    {
      id: 'business',
      title: 'Deploying Keys in a Company',
      summary: 'Points for administrators who hand out keys',
      blocks: [
        { type: 'list', items: ['Use one model throughout: instructions and support stay simple.', 'Check that your identity provider accepts the model; some accept only listed models through attestation.', 'Choose keys with CTAP 2.1 to set a minimum PIN length and force a PIN change on first use.', 'Plan two keys per person, and a way to replace a lost one.'] },
        { type: 'note', tone: 'info', title: 'Preparing many keys', text: 'Bulk Setup in Zevrin Ostrel sets the initial PIN and registers each key in the ledger, one after another.' },
      ],
    },
    {
      id: 'trust',
      title: 'Choosing a Key You Can Trust',
      summary: 'Check certification and where you buy',
      blocks: [
        { type: 'list', items: ['Prefer a FIDO Certified model; its certification level is listed in the FIDO Alliance\u2019s metadata.', 'Buy new, from the maker or a seller you trust, in its original packaging.', 'Avoid used keys and prices that look too good: a key can be tampered with before it reaches you.'] },
        { type: 'note', tone: 'warn', title: 'Check it when it arrives', text: 'Plug it in and look at Key Settings: a new key has no PIN and no passkeys, and the model database should know its model.' },
      ],
    },
    {
      id: 'backup',
      title: 'Get a Backup Key Too',
      summary: 'Two or more, in case you lose one',
      blocks: [
        { type: 'p', text: 'Passkeys on a security key cannot be copied. If you lose your only key, you lose those sign-ins.' },
        { type: 'steps', items: ['Buy two keys (or more).', 'Register both on every service.', 'Keep the spare in a safe place at home.'] },
        { type: 'note', tone: 'info', title: 'Tell them apart', text: 'Give each key a nickname in Key Management, such as everyday and spare.' },
      ],
    },
    {
      id: 'summary',
      title: 'Summary',
      summary: 'The order to decide in if you are unsure',
      blocks: [
        { type: 'steps', items: ['USB-A or USB-C, by the device you use most.', 'NFC if you also use a smartphone.', 'Passkey-only, multi-function or fingerprint, by what you need.', 'A FIDO Certified model from a trustworthy seller.', 'Two or more keys, one of them a spare.'] },
      ],
    },
  ] satisfies ContentSection[],
  shop: {
    id: 'shop',
    title: 'Before You Buy',
    summary: 'Look the model up among certified products',
    text: 'Whatever you choose, check that the model is FIDO Certified. The FIDO Alliance lists certified products by maker and model.',
    buttonLabel: 'FIDO Certified products',
    url: 'https://fidoalliance.org/certification/fido-certified-products/',
  },
};
