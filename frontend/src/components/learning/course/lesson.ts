// A lesson of the training course as the catalogue holds it.
import type { ContentBlock } from '../content-blocks';

export interface QuizQuestion {
  question: string;
  choices: string[];
  // Zero-based index of the correct choice.
  answer: number;
  explanation: string;
}

// Which simulator follows the lesson's blocks.
export type LessonDemo = 'phishingDemo' | 'totpDemo' | 'fidoDomainDemo' | 'pinRetries' | 'registerAuthDemo';

export interface Lesson {
  id: string;
  title: string;
  summary: string;
  minutes: number;
  blocks: ContentBlock[];
  demo?: LessonDemo | string;
  keyPoints: string[];
  quiz: QuizQuestion[];
}
