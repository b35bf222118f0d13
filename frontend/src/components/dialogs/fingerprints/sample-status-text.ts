// The guidance for the key's verdict on one fingerprint sample (the sample
// status values of CTAP 2.1 bio enrollment). A code without a text of ours
// gives the empty text, and the caller shows the back end's message instead.
import { translate } from '../../../i18n';

const feedbackKeyByStatus: ReadonlyMap<number, string> = new Map([
  [0, 'bioModal.feedbackGood'],
  [1, 'bioModal.feedbackTooHigh'],
  [2, 'bioModal.feedbackTooLow'],
  [3, 'bioModal.feedbackTooLeft'],
  [4, 'bioModal.feedbackTooRight'],
  [5, 'bioModal.feedbackTooFast'],
  [6, 'bioModal.feedbackTooSlow'],
  [7, 'bioModal.feedbackPoorQuality'],
  [8, 'bioModal.feedbackTooSkewed'],
  [9, 'bioModal.feedbackTooShort'],
  [10, 'bioModal.feedbackMergeFailure'],
  [11, 'bioModal.feedbackAlreadyExists'],
  [13, 'bioModal.feedbackNoActivity'],
  [14, 'bioModal.feedbackLiftFinger'],
]);

export function bioSampleStatusText(status: number): string {
  const key = feedbackKeyByStatus.get(status);
  return key === undefined ? '' : translate(key);
}
