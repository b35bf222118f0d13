import { beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { createAppI18n } from '../../i18n';
import { useLearningStore } from '../../stores/learning';
import TrainingMedal from './TrainingMedal.vue';

async function medal() {
  setActivePinia(createPinia());
  const wrapper = mount(TrainingMedal, { global: { plugins: [createAppI18n('en')] } });
  await flushPromises();
  return { wrapper, learning: useLearningStore(), badge: () => wrapper.get('[data-testid="training-medal"]') };
}

describe('the training medal', () => {
  beforeEach(() => localStorage.clear());

  it('stays grey while lessons are open and turns gold when the last one is complete', async () => {
    const { learning, badge } = await medal();
    expect(badge().attributes('data-complete')).toBe('false');
    expect(badge().attributes('aria-label')).toBe('Complete all FIDO Training modules to earn this medal');
    for (const id of learning.lessonIds) learning.markCompleted(id);
    await flushPromises();
    expect(badge().attributes('data-complete')).toBe('true');
    expect(badge().attributes('aria-label')).toBe('You have completed all FIDO Training modules');
  });
});
