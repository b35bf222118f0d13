// A bulk-setup log entry's line, drawn in the language shown now.
import { textOf } from '../../alerts/alert-text';
import { translateFidoError } from '../../errors/translate-fido-error';
import { currentLanguage, translate } from '../../i18n';
import { stepNames, type KittingLogEntry } from './set-up';

export function outcomeText({ outcome, unsupported }: KittingLogEntry): string {
  switch (outcome.kind) {
    case 'skipped':
      return textOf(outcome.reason);
    case 'setUp': {
      if (unsupported.length === 0) return translate('kitting.log.success');
      const separator = currentLanguage() === 'ja' ? '、' : ', ';
      return translate('kitting.log.successWithUnsupported', { steps: stepNames(unsupported).join(separator) });
    }
    case 'failedAt':
      return translate('kitting.log.failedAt', {
        step: outcome.step ? translate(`kitting.steps.${outcome.step}`) : '-',
        reason: translateFidoError(outcome.failure),
      });
  }
}
