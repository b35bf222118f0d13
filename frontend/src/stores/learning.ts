// Training progress: the lessons completed, in the order they were first
// completed, and the time the whole course was complete. Both outlive the run.
import { computed, ref, watch } from 'vue';
import { defineStore } from 'pinia';
import { appI18n, whenDeferredTextsIn } from '../i18n';
import { readStorageJson, readStorageText, removeStorage, storageKeys, writeStorage } from '../storage';

function storedCompleted(): Set<string> {
  const value = readStorageJson(storageKeys.learningProgress);
  if (!Array.isArray(value)) return new Set();
  return new Set(value.filter((id): id is string => typeof id === 'string'));
}

function catalogueLessonIds(): string[] {
  const lessons: unknown = appI18n().global.tm('learning.lessons');
  if (!Array.isArray(lessons)) return [];
  return lessons.map((lesson: { id?: unknown }) => lesson?.id).filter((id): id is string => typeof id === 'string');
}

export const useLearningStore = defineStore('learning', () => {
  const completed = ref<Set<string>>(storedCompleted());
  const completedAt = ref<string | null>(readStorageText(storageKeys.learningCompletedAt));

  // The lessons arrive with the texts loaded after the first paint, while the
  // header makes this store at start: until they are in, the course has no
  // lessons and nothing may be judged from that.
  const textsReady = ref(false);
  void whenDeferredTextsIn().then(() => {
    textsReady.value = true;
  });

  const lessonIds = computed(() => (textsReady.value ? catalogueLessonIds() : []));
  const total = computed(() => lessonIds.value.length);
  const doneCount = computed(() => lessonIds.value.filter((id) => completed.value.has(id)).length);
  const allDone = computed(() => total.value > 0 && doneCount.value === total.value);

  function isCompleted(lessonId: string): boolean {
    return completed.value.has(lessonId);
  }

  function storeCompleted(): void {
    writeStorage(storageKeys.learningProgress, JSON.stringify([...completed.value]));
  }

  function markCompleted(lessonId: string): void {
    if (completed.value.has(lessonId)) return;
    completed.value = new Set([...completed.value, lessonId]);
    storeCompleted();
  }

  function reset(): void {
    completed.value = new Set();
    storeCompleted();
  }

  // Taken when the course becomes complete and kept across restarts while it
  // stays so; a reset, or a lesson that is no longer complete, drops it.
  function followCompletion(done: boolean): void {
    if (done && completedAt.value === null) completedAt.value = new Date().toISOString();
    if (!done && completedAt.value !== null) completedAt.value = null;
    if (completedAt.value === null) removeStorage(storageKeys.learningCompletedAt);
    else writeStorage(storageKeys.learningCompletedAt, completedAt.value);
  }

  watch(
    () => (textsReady.value ? allDone.value : null),
    (done) => {
      if (done !== null) followCompletion(done);
    },
  );

  return { completed, completedAt, doneCount, total, allDone, lessonIds, isCompleted, markCompleted, reset };
});
