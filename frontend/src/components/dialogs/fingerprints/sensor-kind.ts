// The catalogue text of a fingerprint sensor's kind; without the sensor's
// details it is the standard kind.
import type { BioSensorInfo } from '../../../api/fingerprint-types';

export function sensorKindText(info: BioSensorInfo | null): string {
  if (info?.fingerprintKind === 'touch') return 'bioModal.sensorTouch';
  if (info?.fingerprintKind === 'swipe') return 'bioModal.sensorSwipe';
  return 'bioModal.sensorStandard';
}
