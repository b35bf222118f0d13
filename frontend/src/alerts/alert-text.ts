// What an alert or a log line says, kept until it is drawn: a catalogue
// message or a failure for the error mapper, both drawn in the language shown
// at the time, or an outside text (a name, a back-end text) shown as it came.
import { translateFidoError } from '../errors/translate-fido-error';
import { translate } from '../i18n';

const kept: unique symbol = Symbol('kept until drawn');

export interface CatalogueMessage {
  readonly [kept]: 'catalogue';
  readonly key: string;
  readonly values: Readonly<Record<string, unknown>>;
}

export interface MappedFailure {
  readonly [kept]: 'failure';
  readonly failure: unknown;
  // Stands in for a failure without text.
  readonly fallback: CatalogueMessage;
}

export type AlertText = CatalogueMessage | MappedFailure | string;

export function catalogueText(key: string, values: Record<string, unknown> = {}): CatalogueMessage {
  return { [kept]: 'catalogue', key, values };
}

export function mappedFailure(failure: unknown, fallback: CatalogueMessage = catalogueText('common.error')): MappedFailure {
  return { [kept]: 'failure', failure, fallback };
}

// Only what the two makers above made: an error object from elsewhere may
// have a `key` of its own.
export function isKeptText(value: unknown): value is CatalogueMessage | MappedFailure {
  return typeof value === 'object' && value !== null && kept in value;
}

export function textOf(text: AlertText): string {
  if (typeof text === 'string') return text;
  if (text[kept] === 'catalogue') return translate(text.key, { ...text.values });
  return translateFidoError(text.failure, textOf(text.fallback));
}
