// Sample blocks of every kind in both languages, as long as real texts get,
// for the content-block dev page.
import type { ContentBlock } from '../components/learning/content-blocks';
import type { Language } from '../i18n';

const english: ContentBlock[] = [
  { type: 'h', text: 'How a passkey sign-in flows' },
  { type: 'p', text: 'The phone or key signs the challenge; only the signature travels.' },
  { type: 'kv', items: [{ k: 'Synced passkey', v: 'Copied to your devices by your account.', icons: ['smartphone', 'laptop'] }, { k: 'Device-bound passkey', v: 'Never leaves the security key.', icons: ['securityKey'] }] },
  { type: 'note', tone: 'danger', title: 'Never share the code', text: 'No service asks for it by phone or e-mail.' },
  { type: 'fidoFlow', clientTitle: 'Your device', clientDevice: 'phone / security key', step1: 'Unlock with fingerprint or PIN', step2: 'Sign the challenge with the private key', arrowLabel: 'Only the signature is sent', arrowNote: 'No password travels', serverTitle: 'Service', serverDevice: 'example.com', step3: 'Check the signature with the public key', step4: 'Sign-in complete' },
  { type: 'fidoStructure', subtitle: 'Who talks to whom', serverTitle: 'Service (RP)', serverDesc: 'Keeps public keys', webauthnTitle: 'WebAuthn', webauthnScope: 'service and browser', webauthnDesc: 'The web API', clientTitle: 'Browser / OS', clientDesc: 'Checks the site and relays', ctapTitle: 'CTAP', ctapScope: 'browser and key', ctapDesc: 'USB, NFC or Bluetooth', authenticatorTitle: 'Security key', authenticatorDesc: 'Keeps private keys and signs', fido2Label: 'FIDO2 = WebAuthn + CTAP', fido2Desc: 'Together they make passkeys phishing-resistant.' },
  {
    type: 'secretFlow',
    title: 'What travels, and what is left to steal',
    browserTitle: 'Browser',
    serverTitle: 'Server',
    legend: { secret: 'Secret, sent over the network', local: 'Secret, stays on your device', safe: 'Useless if stolen' },
    lanes: [
      { title: 'Password', deviceIcon: 'keyboard', deviceTitle: 'Keyboard', device: [{ text: 'You type the password', kind: 'secret', step: 1 }], toBrowser: [{ text: 'Password', dir: 'right', kind: 'secret', step: 1 }], browser: [{ text: 'Password in the form', kind: 'secret', step: 2 }], toServer: [{ text: 'Password', dir: 'right', kind: 'secret', step: 2 }], server: [{ text: 'Stored password hash', kind: 'secret', step: 3 }], summary: 'The same secret crosses the network every time and sits on the server.', tone: 'danger' },
      { title: 'Security key', deviceIcon: 'securityKey', deviceTitle: 'Security key', device: [{ text: 'PIN checked on the key', kind: 'local', step: 4 }, { text: 'Private key', kind: 'local', step: 5 }], toBrowser: [{ text: 'Challenge', dir: 'left', kind: 'safe', step: 3 }, { text: 'Signature', dir: 'right', kind: 'safe', step: 6 }], browser: [{ text: 'Site origin checked', kind: 'safe', step: 2 }], toServer: [{ text: 'Challenge', dir: 'left', kind: 'safe', step: 1 }, { text: 'Signature', dir: 'right', kind: 'safe', step: 7 }], server: [{ text: 'Public key', kind: 'safe', step: 8 }], summary: 'Secrets stay on the key; what travels is useless to a thief.', tone: 'safe' },
    ],
    note: { title: 'Why the PIN stays home', text: 'The PIN unlocks the key itself and is never sent to the service.' },
  },
];

const japanese: ContentBlock[] = [
  { type: 'h', text: 'パスキーでのサインインの流れ' },
  { type: 'p', text: 'スマートフォンやキーがチャレンジに署名し、送られるのは署名だけです。' },
  { type: 'kv', items: [{ k: '同期パスキー', v: 'アカウントを通じて手元の端末にコピーされます。', icons: ['smartphone', 'laptop'] }, { k: 'デバイス固定パスキー', v: 'セキュリティキーから出ることはありません。', icons: ['securityKey'] }] },
  { type: 'note', tone: 'danger', title: 'コードは誰にも教えない', text: '電話やメールでコードを尋ねるサービスはありません。' },
  { type: 'fidoFlow', clientTitle: 'あなたの端末', clientDevice: 'スマートフォン / キー', step1: '指紋や PIN でロックを解除', step2: '秘密鍵でチャレンジに署名', arrowLabel: '送るのは署名だけ', arrowNote: 'パスワードは送らない', serverTitle: 'サービス', serverDevice: 'example.com', step3: '公開鍵で署名を確認', step4: 'サインイン完了' },
  { type: 'fidoStructure', subtitle: '誰が誰と話すか', serverTitle: 'サービス (RP)', serverDesc: '公開鍵を保管', webauthnTitle: 'WebAuthn', webauthnScope: 'サービスとブラウザー', webauthnDesc: 'Web の API', clientTitle: 'ブラウザー / OS', clientDesc: 'サイトを確かめて中継', ctapTitle: 'CTAP', ctapScope: 'ブラウザーとキー', ctapDesc: 'USB・NFC・Bluetooth', authenticatorTitle: 'セキュリティキー', authenticatorDesc: '秘密鍵を保管して署名', fido2Label: 'FIDO2 = WebAuthn + CTAP', fido2Desc: '両方がそろってパスキーはフィッシングに強くなります。' },
  {
    type: 'secretFlow',
    title: '何が送られ、何が盗まれうるか',
    browserTitle: 'ブラウザー',
    serverTitle: 'サーバー',
    legend: { secret: 'ネットワークを通る秘密', local: '手元に残る秘密', safe: '盗まれても役に立たない' },
    lanes: [
      { title: 'パスワード', deviceIcon: 'keyboard', deviceTitle: 'キーボード', device: [{ text: 'パスワードを入力', kind: 'secret', step: 1 }], toBrowser: [{ text: 'パスワード', dir: 'right', kind: 'secret', step: 1 }], browser: [{ text: 'フォームのパスワード', kind: 'secret', step: 2 }], toServer: [{ text: 'パスワード', dir: 'right', kind: 'secret', step: 2 }], server: [{ text: '保存されたパスワードのハッシュ', kind: 'secret', step: 3 }], summary: '同じ秘密が毎回ネットワークを通り、サーバーにも置かれます。', tone: 'danger' },
      { title: 'セキュリティキー', deviceIcon: 'securityKey', deviceTitle: 'セキュリティキー', device: [{ text: 'PIN はキーで確認', kind: 'local', step: 4 }, { text: '秘密鍵', kind: 'local', step: 5 }], toBrowser: [{ text: 'チャレンジ', dir: 'left', kind: 'safe', step: 3 }, { text: '署名', dir: 'right', kind: 'safe', step: 6 }], browser: [{ text: 'サイトのオリジンを確認', kind: 'safe', step: 2 }], toServer: [{ text: 'チャレンジ', dir: 'left', kind: 'safe', step: 1 }, { text: '署名', dir: 'right', kind: 'safe', step: 7 }], server: [{ text: '公開鍵', kind: 'safe', step: 8 }], summary: '秘密はキーに残り、送られるものは盗まれても役に立ちません。', tone: 'safe' },
    ],
    note: { title: 'PIN が外に出ない理由', text: 'PIN はキー自身のロックを解くもので、サービスへは送られません。' },
  },
];

export function sampleBlocks(language: Language): ContentBlock[] {
  return language === 'en' ? english : japanese;
}
