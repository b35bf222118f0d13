// The fingerprints of the selected key. Listing, naming and removing only log
// and reject; an enrolment also shows its failure and holds isEnrollingBio
// while it runs (the key selector waits for it).
import { commands } from '../../api/commands';
import type { BioSensorInfo, FingerprintEntry } from '../../api/fingerprint-types';
import { onlyLogging, rejectingWithText, whileFlagged } from './action-failures';
import type { ErrorSlot } from './error-slot';
import type { KeyState } from './key-state';

export function useFingerprints(state: KeyState, errors: ErrorSlot) {
  function getBioSensorInfo(): Promise<BioSensorInfo> {
    return rejectingWithText({ logPrefix: '[DeviceStore] Failed to get bio sensor info:' }, () => commands.get_bio_sensor_info());
  }

  function listFingerprints(pin: string): Promise<FingerprintEntry[]> {
    return rejectingWithText({ logPrefix: '[DeviceStore] Failed to list fingerprints:' }, () => commands.list_fingerprints({ pin }));
  }

  async function setFingerprintName(templateId: string, name: string, pin: string): Promise<void> {
    await rejectingWithText({ logPrefix: '[DeviceStore] Failed to set fingerprint name:' }, () =>
      commands.set_fingerprint_name({ templateId, name, pin }),
    );
  }

  async function removeFingerprint(templateId: string, pin: string): Promise<void> {
    await rejectingWithText({ logPrefix: '[DeviceStore] Failed to remove fingerprint:' }, () =>
      commands.remove_fingerprint({ templateId, pin }),
    );
  }

  // Lasts until the enrolment ends; its progress arrives as bio-enroll-progress events.
  function startBioEnroll(pin: string, friendlyName?: string | null): Promise<FingerprintEntry> {
    const failure = { logPrefix: '[DeviceStore] Failed to enroll fingerprint:', show: (caught: unknown) => errors.setError(caught) };
    return whileFlagged(state.isEnrollingBio, () =>
      rejectingWithText(failure, () => {
        errors.setError();
        return commands.start_bio_enroll({ pin, friendlyName: friendlyName ?? null });
      }),
    );
  }

  function cancelBioEnroll(): Promise<void> {
    return onlyLogging('[DeviceStore] Failed to cancel bio enroll:', () => commands.cancel_bio_enroll());
  }

  return { getBioSensorInfo, listFingerprints, setFingerprintName, removeFingerprint, startBioEnroll, cancelBioEnroll };
}
