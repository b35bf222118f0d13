// The recorded answers of the open lesson: one choice index per question, or
// null while it is unanswered. They are never stored.
import type { QuizQuestion } from './lesson';

export type Answer = number | null;
export type AnswerState = 'unanswered' | 'correct' | 'wrong';

export function unanswered(quiz: readonly QuizQuestion[]): Answer[] {
  return quiz.map(() => null);
}

export function answerState(question: QuizQuestion, answer: Answer): AnswerState {
  if (answer === null) return 'unanswered';
  return answer === question.answer ? 'correct' : 'wrong';
}

// A lesson is complete once every one of its questions is answered correctly.
export function allCorrect(quiz: readonly QuizQuestion[], answers: readonly Answer[]): boolean {
  return quiz.length > 0 && quiz.every((question, i) => answerState(question, answers[i] ?? null) === 'correct');
}

// A choice is recorded only for a question that has no answer yet.
export function withAnswer(answers: readonly Answer[], index: number, choice: number): Answer[] {
  if (answers[index] !== null && answers[index] !== undefined) return [...answers];
  return answers.map((answer, i) => (i === index ? choice : answer));
}

export function withoutAnswer(answers: readonly Answer[], index: number): Answer[] {
  return answers.map((answer, i) => (i === index ? null : answer));
}
