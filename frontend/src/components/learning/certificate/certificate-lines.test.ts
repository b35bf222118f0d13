import { describe, expect, it } from 'vitest';
import { breakLines, fitFontSize } from './certificate-lines';

// One unit per code point: widths then count characters.
const byLength = (text: string) => [...text].length;

describe('the certificate body lines', () => {
  it.each([
    ['English breaks only at blanks', 'has completed all of the training', 12, ['has', 'completed', 'all of the', 'training']],
    ['a word longer than the line stays whole', 'a securitykeyword here', 6, ['a', 'securitykeyword', 'here']],
    ['Japanese breaks between characters', 'あいうえおかきくけこ', 4, ['あいうえ', 'おかきく', 'けこ']],
    ['a comma stays at the end of the line', 'あいうえ、おか', 4, ['あいうえ、', 'おか']],
    ['a small kana stays with the character before', 'あいうえっと', 4, ['あいうえっ', 'と']],
    ['a long-vowel mark stays too', 'キーキーキー', 3, ['キーキー', 'キー']],
    ['leading and trailing blanks go', '  ab  ', 10, ['ab']],
    ['blank text gives no line', '   ', 10, []],
  ])('%s', (_, text, width, expected) => {
    expect(breakLines(text, width, byLength)).toEqual(expected);
  });

  it('keeps a character outside the Basic Multilingual Plane whole', () => {
    expect(breakLines('𠮷𠮷𠮷', 2, byLength)).toEqual(['𠮷𠮷', '𠮷']);
  });
});

describe('fitting a font size', () => {
  it.each([
    ['the upper size when it fits', 150, 150],
    ['the first size in steps of 4 that fits', 110, 110],
    ['a size between the steps rounds down to the step', 113, 110],
    ['the lower size when none above it fits', 10, 80],
    ['82 as the last step before the lower size', 82, 82],
  ])('%s', (_, widest, expected) => {
    expect(fitFontSize(150, 80, (size) => size <= widest)).toBe(expected);
  });
});
