// Where each remedy of the health check leads: the dialog closes and the
// frame opens the one in which the finding can be fixed.
import type { useFrameDialogsStore } from '../../../stores/frameDialogs';
import type { RemedyKey } from './health-report';

type FrameDialogs = Pick<ReturnType<typeof useFrameDialogsStore>, 'open' | 'close' | 'openRegister'>;

export function openRemedy(dialogs: FrameDialogs, remedy: RemedyKey): void {
  dialogs.close('healthCheck');
  if (remedy === 'register') {
    dialogs.openRegister();
    return;
  }
  const targets = { pin: 'pin', reset: 'reset', authnrConfig: 'options', bio: 'fingerprints', passkey: 'passkeys', mds: 'mds' } as const;
  dialogs.open(targets[remedy]);
}
