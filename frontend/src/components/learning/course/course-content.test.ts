import { describe, expect, it } from 'vitest';
import { deferredCatalogues } from '../../../i18n/deferred-catalogues';
import { catalogueShape } from '../../../test-support/catalogue-shape';
import type { ContentBlock } from '../content-blocks';
import type { Lesson } from './lesson';

const sharedMembers = new Set(['id', 'type', 'tone', 'kind', 'dir', 'deviceIcon', 'icons', 'step', 'demo', 'minutes', 'answer']);

const lessonsOf = (language: 'ja' | 'en') => (deferredCatalogues[language].learning as unknown as { lessons: Lesson[] }).lessons;
const blockTypes = (lesson: Lesson) => lesson.blocks.map((block: ContentBlock) => block.type);

describe('the training course texts', () => {
  it('have the same ids, order, kinds, answers and lists in both languages', () => {
    expect(catalogueShape(deferredCatalogues.ja.learning, sharedMembers)).toEqual(
      catalogueShape(deferredCatalogues.en.learning, sharedMembers),
    );
  });

  it.each(['ja', 'en'] as const)('give every question three choices and a correct answer among them (%s)', (language) => {
    const questions = lessonsOf(language).flatMap((lesson) => lesson.quiz);
    expect(questions).toHaveLength(21);
    expect(questions.filter((q) => q.choices.length !== 3 || !(q.answer >= 0 && q.answer < 3))).toEqual([]);
  });

  it('take 35 minutes in all', () => {
    expect(lessonsOf('en').reduce((sum, lesson) => sum + lesson.minutes, 0)).toBe(35);
  });

  it('draw the FIDO diagrams in lesson 3, the secret flow in lesson 5 and device icons in lesson 4', () => {
    const lessons = lessonsOf('en');
    const everyType = lessons.flatMap(blockTypes);
    expect(blockTypes(lessons[2]!).filter((type) => type.startsWith('fido'))).toEqual(['fidoFlow', 'fidoStructure']);
    expect(everyType.filter((type) => type === 'secretFlow')).toHaveLength(1);
    expect(blockTypes(lessons[4]!)).toContain('secretFlow');
    const kv = lessons[3]!.blocks.find((block) => block.type === 'kv');
    expect(kv?.type === 'kv' && kv.items.map((item) => item.icons)).toEqual([['smartphone', 'laptop'], ['securityKey']]);
  });
});
