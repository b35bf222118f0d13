// Setting one key up: the chosen steps in their order, each named while it
// runs, stopping at the first failure; the outcome as a log entry.
import type { DeviceInfo } from '../../api/device-info';
import type { LedgerTemplate, RegisterKeyResult } from '../../api/ledger-types';
import { fieldValuesPayload } from '../../components/ledger/custom-fields/field-values';
import { splitTags } from '../../components/dialogs/registration/register-rules';
import type { CatalogueMessage } from '../../alerts/alert-text';
import { translate } from '../../i18n';
import { trimWhiteSpace } from '../../text/white-space';
import type { KittingSettings } from './settings';

export type KittingStep = 'pin' | 'register' | 'minPinLength' | 'forcePinChange';
export type KittingStatus = 'success' | 'partial' | 'skipped' | 'failed';

// What happened to the key, kept until drawn (kitting/outcome-text.ts), so
// that the log follows a language switch.
export type KittingOutcome =
  | { kind: 'skipped'; reason: CatalogueMessage }
  | { kind: 'setUp' }
  | { kind: 'failedAt'; step: KittingStep | null; failure: unknown };

export interface KittingLogEntry {
  seq: number;
  time: string;
  deviceName: string;
  nickname: string | null;
  status: KittingStatus;
  outcome: KittingOutcome;
  done: KittingStep[];
  unsupported: KittingStep[];
}

// What the set-up calls of the device and ledger stores.
export interface SetUpStores {
  readonly deviceInfo: DeviceInfo | null;
  readonly ledgerTemplate: LedgerTemplate;
  setPin(pin: string): Promise<void>;
  setMinPinLength(pin: string | null, minLength: number): Promise<void>;
  forceChangePin(pin: string): Promise<void>;
  registerKey(registration: {
    nickname: string;
    colorTag: string;
    memo: string;
    tags: string[];
    pin: string | null;
    customFields: Record<string, unknown>;
    allowTouchOnly: boolean;
  }): Promise<RegisterKeyResult>;
}

export interface SetUpRequest {
  settings: KittingSettings;
  pin: string;
  nickname: string;
  customValues: Record<string, unknown>;
  entry: KittingLogEntry;
  onStep(step: KittingStep | null): void;
  // A new record took the automatic number.
  onNumberUsed(): void;
}

export function stepNames(steps: readonly KittingStep[]): string[] {
  return steps.map((step) => translate(`kitting.steps.${step}`));
}

function register(stores: SetUpStores, request: SetUpRequest): Promise<RegisterKeyResult> {
  const { settings, pin } = request;
  return stores.registerKey({
    nickname: request.nickname,
    colorTag: settings.colorTag,
    memo: trimWhiteSpace(settings.memo),
    tags: splitTags(settings.tags),
    pin: settings.changePin ? pin : null,
    customFields: fieldValuesPayload(stores.ledgerTemplate, request.customValues),
    allowTouchOnly: !settings.changePin,
  });
}

// Runs one step when its own condition holds; a step the key cannot do is
// listed as unsupported instead.
async function runSteps(stores: SetUpStores, request: SetUpRequest, run: (step: KittingStep, action: () => Promise<void>) => Promise<void>) {
  const { settings, pin, entry } = request;
  if (settings.changePin) await run('pin', () => stores.setPin(pin));
  if (settings.registerLedger) {
    await run('register', async () => {
      const result = await register(stores, request);
      entry.nickname = result.record.nickname;
      if (settings.nicknameMode === 'auto' && !result.isAlreadyRegistered) request.onNumberUsed();
    });
  }
  if (settings.setMinPinLength) {
    if (stores.deviceInfo?.supportsSetMinPinLength === true) {
      await run('minPinLength', () => stores.setMinPinLength(settings.changePin ? pin : null, settings.minPinLength));
    } else entry.unsupported.push('minPinLength');
  }
  if (settings.changePin && settings.forcePinChange) {
    if (stores.deviceInfo?.supportsAuthnrCfg === true) await run('forcePinChange', () => stores.forceChangePin(pin));
    else entry.unsupported.push('forcePinChange');
  }
}

export async function setUpKey(stores: SetUpStores, request: SetUpRequest): Promise<KittingLogEntry> {
  const { entry } = request;
  let current: KittingStep | null = null;
  try {
    await runSteps(stores, request, async (step, action) => {
      current = step;
      request.onStep(step);
      await action();
      entry.done.push(step);
    });
    entry.outcome = { kind: 'setUp' };
  } catch (failure) {
    entry.status = entry.done.length ? 'partial' : 'failed';
    entry.outcome = { kind: 'failedAt', step: current, failure };
  }
  return entry;
}
