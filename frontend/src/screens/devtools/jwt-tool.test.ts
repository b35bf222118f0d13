import { describe, expect, it } from 'vitest';
import { fileNameOf, fileSizeLabel, findMatches, sampleJwt, segmentsOf, stepMatch } from './jwt-tool';

describe('jwt tool rules', () => {
  it('has a signed HS256 sample of parts of 36, 74 and 43 characters', () => {
    const parts = sampleJwt.split('.');
    expect(parts.map((part) => part.length)).toEqual([36, 74, 43]);
    expect(JSON.parse(atob(parts[0]!))).toMatchObject({ alg: 'HS256' });
  });

  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [2048, '2.0 KB'],
    [1024 * 1024 - 1, '1024.0 KB'],
    [1024 * 1024, '1.0 MB'],
    [6 * 1024 * 1024 + 100000, '6.1 MB'],
  ])('labels %i bytes %s', (bytes, label) => {
    expect(fileSizeLabel(bytes)).toBe(label);
  });

  it.each([
    ['C:\\tokens\\a.jwt', 'a.jwt'],
    ['/home/u/b.txt', 'b.txt'],
    ['plain', 'plain'],
  ])('names %s by its last segment', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it('counts at most 2000 matches, without overlaps, ignoring case', () => {
    expect(findMatches('ab'.repeat(2500), 'AB')).toHaveLength(2000);
    expect(findMatches('aaaa', 'aa')).toEqual([
      { start: 0, end: 2 },
      { start: 2, end: 4 },
    ]);
    expect(findMatches('text', '  ')).toEqual([]);
  });

  // "İ" lower-cases to two units and "ẞ" keeps one; the Deseret letters take two units either way.
  it.each([
    ['İİ <x>', 'X', ['x']],
    ['aİb İ', 'İ', ['İ', 'İ']],
    ['İ', 'i', ['İ']],
    ['aİ KELVİN', 'kelvİn', ['KELVİN']],
    ['Straẞe ẞ', 'ß', ['ẞ', 'ẞ']],
    ['𐐀𐐨 x', '𐐨', ['𐐀', '𐐨']],
  ])('in %j finds %j as %j, cut from the text where it stands', (text, query, found) => {
    const matches = findMatches(text, query);
    expect(segmentsOf(text, matches).filter((segment) => segment.match !== null).map((segment) => segment.text)).toEqual(found);
    expect(segmentsOf(text, matches).map((segment) => segment.text).join('')).toBe(text);
  });

  it('cuts the text into plain and matched segments', () => {
    const text = 'a <b> A';
    expect(segmentsOf(text, findMatches(text, 'a'))).toEqual([
      { text: 'a', match: 0 },
      { text: ' <b> ', match: null },
      { text: 'A', match: 1 },
    ]);
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 0, 1, 0],
  ] as const)('steps from %i of %i by %i to %i', (current, total, step, next) => {
    expect(stepMatch(current, total, step)).toBe(next);
  });
});
