// The PIN lesson's simulator.
export default {
  title: 'Try it: how a key guards its PIN',
  description:
    'A security key counts wrong PINs itself, so nobody can guess a PIN at leisure. Enter wrong and right PINs, unplug the key and see when it stops listening.',
  retriesLabel: 'PIN attempts left on the key',
  consecutiveLabel: 'Wrong entries in a row (this connection)',
  wrongPin: 'Enter a wrong PIN',
  correctPin: 'Enter the right PIN',
  replug: 'Unplug and plug in again',
  resetKey: 'Reset the key',
  setPin: 'Set a new PIN',
  resetDemo: 'Start over',
  status: {
    normal: 'The key has a PIN and accepts entries. Each wrong PIN costs one of its 8 attempts.',
    wrong: 'Wrong PIN. The key took one attempt away; a right PIN restores the full count.',
    correct: 'Right PIN. The key unlocked and set its counter back to 8.',
    temporaryBlock: 'Three wrong PINs in a row: the key refuses every PIN until it is unplugged and plugged in again. This slows down guessing.',
    replugged: 'The key was plugged in again and takes PINs once more, but the attempts already used stay used.',
    blocked: 'No attempts left: the PIN is blocked for good. Only a reset makes the key usable again, and it erases every passkey on it.',
    keyReset: 'The key was reset: its passkeys and its PIN are gone. Set a new PIN before using it again.',
    pinSet: 'A new PIN is set and the key starts again with 8 attempts. Register the key with your services anew.',
  },
};
