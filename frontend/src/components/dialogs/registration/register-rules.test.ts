import { catalogueText } from '../../../alerts/alert-text';
import { describe, expect, it } from 'vitest';
import {
  asksForPin,
  canSwitchToPin,
  isBioCapable,
  isPinNotSet,
  pinToSend,
  showsPinAtFirst,
  showsPinToggle,
  splitTags,
  submitRefusal,
  touchInstruction,
  verificationKind,
  type RegisterSituation,
} from './register-rules';

type Key = 'u2f' | 'pin only' | 'pin and uv' | 'uv only' | 'bio sensor, pin only' | 'no pin' | 'unread';

function key(kind: Key, editMode = false): RegisterSituation {
  const info = {
    'pin only': { hasPin: true, supportsUserVerification: false, supportsBio: false },
    'pin and uv': { hasPin: true, supportsUserVerification: true, supportsBio: true },
    'uv only': { hasPin: false, supportsUserVerification: true, supportsBio: false },
    'bio sensor, pin only': { hasPin: true, supportsUserVerification: false, supportsBio: true },
    'no pin': { hasPin: false, supportsUserVerification: false, supportsBio: false },
    u2f: { hasPin: false, supportsUserVerification: false, supportsBio: false },
    unread: null,
  }[kind];
  return { editMode, u2f: kind === 'u2f', info };
}

describe('register dialog rules', () => {
  it.each<[Key, boolean, boolean, boolean, boolean, boolean, string, string]>([
    // key, bio-capable, can switch to PIN, PIN not set, PIN field at first, toggle, box at first, instruction at first
    ['u2f', false, false, false, false, false, 'u2f', 'registerModal.touchInstruction'],
    ['pin only', false, false, false, true, false, 'pin', 'registerModal.waitingPinTouch'],
    ['pin and uv', true, true, false, false, true, 'builtIn', 'registerModal.touchInstructionBio'],
    ['uv only', true, true, true, false, false, 'pinNotSet', 'registerModal.touchInstructionBio'],
    ['bio sensor, pin only', true, false, false, true, false, 'pin', 'registerModal.waitingTouchBio'],
    ['no pin', false, false, true, true, false, 'pinNotSet', 'registerModal.waitingPinTouch'],
    ['unread', false, false, true, true, false, 'pinNotSet', 'registerModal.waitingPinTouch'],
  ])('a key with %s: bio %s, switch %s, not set %s, PIN field %s, toggle %s, box %s, %s', (kind, bio, canSwitch, notSet, pinAtFirst, toggle, box, instruction) => {
    const situation = key(kind);
    const pinShown = showsPinAtFirst(situation);
    expect([isBioCapable(situation), canSwitchToPin(situation), isPinNotSet(situation), pinShown, showsPinToggle(situation)]).toEqual([
      bio,
      canSwitch,
      notSet,
      pinAtFirst,
      toggle,
    ]);
    expect([verificationKind(situation, pinShown), touchInstruction(situation, pinShown)]).toEqual([box, instruction]);
  });

  it('switches a key with built-in verification to its PIN, box and instruction alike', () => {
    expect([verificationKind(key('pin and uv'), true), touchInstruction(key('pin and uv'), true)]).toEqual(['pin', 'registerModal.waitingTouchBio']);
  });

  it.each<Key>(['no pin', 'pin only', 'unread'])('editing a record of a key with %s asks for no PIN', (kind) => {
    const situation = key(kind, true);
    expect([isPinNotSet(situation), showsPinAtFirst(situation), showsPinToggle(situation)]).toEqual([false, false, false]);
  });

  it.each([
    ['1234', '1234'],
    [' 12 34 ', ' 12 34 '],
    ['\u30001234', '\u30001234'],
    ['', null],
    ['  \u3000\t', null],
  ])('sends the PIN %j as %j', (typed, sent) => {
    expect(pinToSend(typed)).toBe(sent);
  });

  it.each([
    ['office, spare', ['office', 'spare']],
    ['  a ,, b ,\u3000, c  ', ['a', 'b', 'c']],
    ['', []],
    [' , ', []],
    ['本社,予備', ['本社', '予備']],
  ])('splits the tags %j into %j', (text, tags) => {
    expect(splitTags(text)).toEqual(tags);
  });

  // The back end counts the tags with one separator between each two: what a
  // box of so many code points gives is never more.
  it.each(['office, spare', '  a ,, b ,\u3000, c  ', 't,'.repeat(50), '\u{1F511} , \u{1F511}'])(
    'gives tags from %j no longer together than the box text',
    (text) => {
      expect([...splitTags(text).join(',')].length).toBeLessThanOrEqual([...text].length);
    },
  );

  it.each([
    ['PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。', true],
    ['response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED', true],
    ['CTAP2_ERR_PIN_REQUIRED', true],
    ['pinRequired', true],
    ['PIN_INVALID: PINが正しくありません。', false],
    ['pin_required: lower case', false],
  ])('%j asks for the PIN: %s', (text, asks) => {
    expect(asksForPin(text)).toBe(asks);
  });

  describe('refusals before sending, first one wins', () => {
    const form = (nickname: string, pin = '', pinShown = false) => ({ nickname, pin, pinShown });
    const cases: [string, RegisterSituation, ReturnType<typeof form>, string | null, string | null, boolean][] = [
      ['a blank nickname before anything else', key('no pin'), form(' \u3000'), 'field', 'registerModal.nicknameRequired', false],
      ['a custom-field problem next', key('no pin'), form('Desk'), 'field', 'field', false],
      ['a key without PIN next', key('no pin'), form('Desk', '1234', true), null, 'registerModal.authTypePinNotSetDesc', false],
      ['a blank PIN in its field', key('pin only'), form('Desk', ' ', true), null, 'registerModal.pinRequired', true],
      ['nothing with a PIN', key('pin only'), form('Desk', '1234', true), null, null, false],
      ['nothing for built-in verification', key('pin and uv'), form('Desk'), null, null, false],
      ['nothing for U2F', key('u2f'), form('Desk'), null, null, false],
      ['nothing when editing without a PIN', key('no pin', true), form('Desk', '', true), null, null, false],
    ];
    it.each(cases)('%s', (_, situation, typed, fieldProblem, message, focusPin) => {
      const problem = fieldProblem === null ? null : catalogueText(fieldProblem);
      const refusal = submitRefusal(situation, typed, problem, (text) => text);
      expect(refusal).toEqual(message === null ? null : { message: message === 'field' ? problem : message, focusPin });
    });
  });
});
