import { beforeEach, describe, expect, it } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { deferredCatalogues } from '../i18n/deferred-catalogues';
import { storageKeys } from '../storage';
import { useLearningStore } from './learning';

const lessonIds = (deferredCatalogues.en.learning as unknown as { lessons: { id: string }[] }).lessons.map((lesson) => lesson.id);

async function freshStore() {
  setActivePinia(createPinia());
  const store = useLearningStore();
  await flushPromises();
  return store;
}

function storedProgress(): unknown {
  return JSON.parse(localStorage.getItem(storageKeys.learningProgress) ?? 'null');
}

describe('the learning store', () => {
  beforeEach(() => localStorage.clear());

  it('counts the ten lessons of the catalogue', async () => {
    const store = await freshStore();
    expect(store.total).toBe(10);
    expect(store.doneCount).toBe(0);
    expect(store.allDone).toBe(false);
  });

  it.each([
    ['absent', null, []],
    ['not JSON', '[oops', []],
    ['not a list', '{"a":1}', []],
    ['a list with other values', '["reset", 3, null, "pin-role"]', ['reset', 'pin-role']],
  ])('reads stored progress that is %s', async (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(storageKeys.learningProgress, stored);
    const store = await freshStore();
    expect([...store.completed]).toEqual(expected);
  });

  it('keeps unknown ids stored but does not count them', async () => {
    localStorage.setItem(storageKeys.learningProgress, JSON.stringify(['gone-lesson', ...lessonIds.slice(1)]));
    const store = await freshStore();
    expect(store.doneCount).toBe(9);
    expect(store.allDone).toBe(false);
    store.markCompleted(lessonIds[0]!);
    expect(store.allDone).toBe(true);
    expect(storedProgress()).toEqual(['gone-lesson', ...lessonIds.slice(1), lessonIds[0]]);
  });

  it('stores completions in the order they happen, once each', async () => {
    const store = await freshStore();
    store.markCompleted('reset');
    store.markCompleted('pin-role');
    store.markCompleted('reset');
    expect(storedProgress()).toEqual(['reset', 'pin-role']);
    expect(store.isCompleted('reset')).toBe(true);
    expect(store.isCompleted('pin-block')).toBe(false);
  });

  it('takes the completion time once, keeps it across a reload and drops it on reset', async () => {
    const store = await freshStore();
    for (const id of [...lessonIds].reverse()) store.markCompleted(id);
    await flushPromises();
    const at = store.completedAt;
    expect(at).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    expect(localStorage.getItem(storageKeys.learningCompletedAt)).toBe(at);

    const reloaded = await freshStore();
    expect(reloaded.allDone).toBe(true);
    expect(reloaded.completedAt).toBe(at);

    reloaded.reset();
    await flushPromises();
    expect(reloaded.completedAt).toBeNull();
    expect(localStorage.getItem(storageKeys.learningCompletedAt)).toBeNull();
    expect(localStorage.getItem(storageKeys.learningProgress)).toBe('[]');
  });

  it('removes a stored completion time while lessons are still open', async () => {
    localStorage.setItem(storageKeys.learningProgress, JSON.stringify(lessonIds.slice(2)));
    localStorage.setItem(storageKeys.learningCompletedAt, '2026-01-02T03:04:05.678Z');
    const store = await freshStore();
    expect(store.completedAt).toBeNull();
    expect(localStorage.getItem(storageKeys.learningCompletedAt)).toBeNull();
  });

  // The header makes the store before the lessons' texts are in; judging then
  // would count no lessons and throw the completion time away.
  it('judges nothing before the lessons are known', () => {
    localStorage.setItem(storageKeys.learningProgress, JSON.stringify(lessonIds));
    localStorage.setItem(storageKeys.learningCompletedAt, '2026-01-02T03:04:05.678Z');
    setActivePinia(createPinia());
    const store = useLearningStore();
    expect(store.total).toBe(0);
    expect(store.completedAt).toBe('2026-01-02T03:04:05.678Z');
    expect(localStorage.getItem(storageKeys.learningCompletedAt)).toBe('2026-01-02T03:04:05.678Z');
  });

  it('ignores storage that cannot be written', async () => {
    const store = await freshStore();
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('quota');
    };
    try {
      store.markCompleted('reset');
      expect(store.isCompleted('reset')).toBe(true);
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });
});
