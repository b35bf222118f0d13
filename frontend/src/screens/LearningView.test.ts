import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { createAppI18n } from '../i18n';
import { storageKeys } from '../storage';
import { useLearningStore } from '../stores/learning';
import LearningView from './LearningView.vue';

let wrapper: VueWrapper | null = null;

async function showCourse() {
  setActivePinia(createPinia());
  wrapper = mount(LearningView, { attachTo: document.body, global: { plugins: [createAppI18n('en')] } });
  await flushPromises();
  return wrapper;
}

async function click(testId: string) {
  await wrapper!.get(`[data-testid="${testId}"]`).trigger('click');
}

const stored = () => localStorage.getItem(storageKeys.learningProgress);

describe('the training course', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    wrapper?.unmount();
    wrapper = null;
    document.body.innerHTML = '';
  });

  it('lists the ten lessons without a reset button while nothing is complete', async () => {
    const view = await showCourse();
    expect(view.findAll('[data-testid^="lesson-item-"]')).toHaveLength(10);
    expect(view.get('[data-testid="learning-progress"]').text()).toContain('0 / 10 training modules completed');
    expect(view.find('[data-testid="learning-reset"]').exists()).toBe(false);
  });

  // Lesson 8 ("reset") has one question, its right answer the second choice;
  // lesson 1 has two, right answers 1 and 0.
  it('completes a lesson after a wrong pick, Answer again and the right pick', async () => {
    await showCourse();
    await click('lesson-item-reset');
    await click('quiz-choice-1-0');
    expect(wrapper!.find('[data-testid="quiz-wrong"]').exists()).toBe(true);
    expect(wrapper!.find('[data-testid="quiz-correct"]').exists()).toBe(false);
    expect(wrapper!.get('[data-testid="quiz-choice-1-1"]').attributes('disabled')).toBeDefined();
    expect(stored()).toBeNull();
    await click('quiz-retry');
    await click('quiz-choice-1-1');
    expect(wrapper!.find('[data-testid="quiz-correct"]').exists()).toBe(true);
    expect(wrapper!.find('[data-testid="lesson-complete"]').exists()).toBe(true);
    expect(stored()).toBe('["reset"]');
  });

  it('completes a lesson only once every question is right', async () => {
    await showCourse();
    await click('lesson-item-password-phishing');
    await click('quiz-choice-1-1');
    expect(useLearningStore().isCompleted('password-phishing')).toBe(false);
    await click('quiz-choice-2-0');
    expect(useLearningStore().isCompleted('password-phishing')).toBe(true);
  });

  it('forgets answers when the lesson is left and keeps completion until reset', async () => {
    await showCourse();
    await click('lesson-item-reset');
    await click('quiz-choice-1-1');
    await click('lesson-back');
    expect(wrapper!.get('[data-testid="lesson-item-reset"]').attributes('data-completed')).toBe('true');
    await click('lesson-item-reset');
    expect(wrapper!.get('[data-testid="quiz-question-1"]').attributes('data-state')).toBe('unanswered');
    await click('lesson-back');
    await click('learning-reset');
    expect(stored()).toBe('[]');
    expect(wrapper!.get('[data-testid="lesson-item-reset"]').attributes('data-completed')).toBe('false');
  });

  it('leaves storage alone when a complete lesson is answered again', async () => {
    localStorage.setItem(storageKeys.learningProgress, '["reset", "pin-role"]');
    await showCourse();
    await click('lesson-item-reset');
    await click('quiz-choice-1-1');
    expect(stored()).toBe('["reset", "pin-role"]');
  });

  it('offers the certificate once every lesson is complete', async () => {
    await showCourse();
    expect(wrapper!.find('[data-testid="learning-certificate"]').exists()).toBe(false);
    const learning = useLearningStore();
    for (const id of learning.lessonIds) learning.markCompleted(id);
    await flushPromises();
    await click('learning-certificate');
    expect(document.querySelector('[data-testid="certificate-dialog"]')).not.toBeNull();
  });

  it('walks to the neighbouring lessons and back to the list from the last', async () => {
    await showCourse();
    await click('lesson-item-password-phishing');
    expect(wrapper!.find('[data-testid="lesson-previous"]').exists()).toBe(false);
    await click('lesson-next');
    expect(wrapper!.find('[data-testid="lesson-auth-factors-totp"]').exists()).toBe(true);
    await click('lesson-back');
    await click('lesson-item-register-and-authenticate');
    await click('lesson-finish');
    expect(wrapper!.find('[data-testid="learning-list"]').exists()).toBe(true);
  });

  it.each([
    ['password-phishing', 'phishing-demo'],
    ['auth-factors-totp', 'totp-demo'],
    ['fido-anti-phishing', 'fido-domain-demo'],
    ['pin-block', 'pin-retry-demo'],
    ['register-and-authenticate', 'register-auth-demo'],
  ])('shows the simulator of %s after its blocks', async (lessonId, demo) => {
    await showCourse();
    await click(`lesson-item-${lessonId}`);
    expect(wrapper!.find(`[data-testid="${demo}"]`).exists()).toBe(true);
  });

  it('shows no simulator in a lesson without one', async () => {
    await showCourse();
    await click('lesson-item-reset');
    expect(wrapper!.find('[data-testid$="-demo"]').exists()).toBe(false);
  });

  it('passes the registration simulator\u2019s request for the Playground on', async () => {
    await showCourse();
    await click('lesson-item-register-and-authenticate');
    wrapper!.findComponent({ name: 'RegisterAuthSimulationDemo' }).vm.$emit('open-playground');
    expect(wrapper!.emitted('open-playground')).toHaveLength(1);
  });
});
