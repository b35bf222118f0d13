import { describe, expect, it } from 'vitest';
import { cutToCodePoints } from './code-point-limit';

describe('cutting a text box to its limit in code points', () => {
  it.each<[string, string, number, number, string, number]>([
    ['keeps a text within the limit, emoji counting once', '🔑🔑', 4, 2, '🔑🔑', 4],
    ['drops what was typed past the limit at the end', 'abc', 3, 2, 'ab', 2],
    ['drops an emoji typed in the middle, the caret where it was', 'a🔑b', 3, 2, 'ab', 1],
    ['keeps the start of a paste', 'aXYZb', 4, 3, 'aXb', 2],
    ['cuts a pasted run of emoji whole', '🔑🔑🔑🔑🔑', 10, 3, '🔑🔑🔑', 6],
    ['keeps the start of a text too long with the caret at its start', 'abcd', 0, 2, 'ab', 0],
  ])('%s', (_, text, caret, limit, cut, cutCaret) => {
    expect(cutToCodePoints(text, caret, limit)).toEqual({ text: cut, caret: cutCaret });
  });
});
