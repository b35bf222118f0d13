// The bulk setup: its settings, and the run that follows the plugged-in keys
// one after another (waiting for a key, examining it, asking for its
// nickname, setting it up, waiting for it to be unplugged) with its log.
// The run lives here, not in the screen, so the log outlives the screen.
import { computed, ref, watch } from 'vue';
import { defineStore } from 'pinia';
import { catalogueText, type CatalogueMessage } from '../alerts/alert-text';
import { defaultFieldValues } from '../components/ledger/custom-fields/field-values';
import { useDeviceStore } from './device';
import { useKeyStore } from './keyStore';
import { examineKey } from './kitting/examine';
import { autoNickname, useKittingSettings } from './kitting/settings';
import { setUpKey, type KittingLogEntry, type KittingOutcome, type KittingStatus, type KittingStep } from './kitting/set-up';

export type { KittingLogEntry, KittingStatus, KittingStep } from './kitting/set-up';
export type KittingPhase = 'idle' | 'waitingKey' | 'multipleKeys' | 'waitingInput' | 'processing' | 'waitingRemoval';

export interface KittingPendingInput {
  deviceId: string;
  deviceName: string;
  nickname: string;
  customValues: Record<string, unknown>;
}

export const useKittingStore = defineStore('kitting', () => {
  const device = useDeviceStore();
  const ledger = useKeyStore();
  const settings = useKittingSettings();

  const phase = ref<KittingPhase>('idle');
  const currentStep = ref<KittingStep | null>(null);
  const pendingInput = ref<KittingPendingInput | null>(null);
  // Newest first.
  const log = ref<KittingLogEntry[]>([]);
  // Only in memory, and only while a run lasts.
  let initialPin = '';
  // Keys set up or skipped in this run that are still plugged in: a key
  // leaves the set when it leaves the connected list, so the next key, which
  // usually gets the same path, is taken as the new key it is.
  const handled = new Set<string>();
  let sequence = 0;

  const isRunning = computed(() => phase.value !== 'idle');
  const isProcessing = computed(() => phase.value === 'processing');
  const nextNickname = computed(() => autoNickname(settings.nicknamePrefix, settings.nextNumber, settings.digits));
  const counts = computed(() => {
    const tally: Record<KittingStatus, number> = { success: 0, partial: 0, skipped: 0, failed: 0 };
    for (const entry of log.value) tally[entry.status] += 1;
    return tally;
  });

  function newEntry(deviceName: string, status: KittingStatus, outcome: KittingOutcome): KittingLogEntry {
    sequence += 1;
    return { seq: sequence, time: new Date().toLocaleTimeString(), deviceName, nickname: null, status, outcome, done: [], unsupported: [] };
  }

  function awaitRemoval(entry: KittingLogEntry): void {
    log.value.unshift(entry);
    currentStep.value = null;
    pendingInput.value = null;
    phase.value = 'waitingRemoval';
    evaluate();
  }

  function skip(deviceId: string, deviceName: string, reason: CatalogueMessage): void {
    handled.add(deviceId);
    awaitRemoval(newEntry(deviceName, 'skipped', { kind: 'skipped', reason }));
  }

  async function setUp(deviceId: string, nickname: string, customValues: Record<string, unknown>): Promise<void> {
    if (device.deviceInfo === null) return;
    phase.value = 'processing';
    handled.add(deviceId);
    const entry = newEntry(device.displayName, 'success', { kind: 'setUp' });
    await setUpKey(
      {
        get deviceInfo() {
          return device.deviceInfo;
        },
        ledgerTemplate: ledger.ledgerTemplate,
        setPin: device.setPin,
        setMinPinLength: device.setMinPinLength,
        forceChangePin: device.forceChangePin,
        registerKey: ledger.registerKey,
      },
      {
        settings,
        pin: initialPin,
        nickname,
        customValues,
        entry,
        onStep: (step) => (currentStep.value = step),
        onNumberUsed: () => (settings.nextNumber += 1),
      },
    );
    awaitRemoval(entry);
  }

  function examine(deviceId: string): void {
    const info = device.deviceInfo;
    if (info === null) return;
    const verdict = examineKey(info, settings, initialPin, ledger.ledgerTemplate);
    if (verdict.kind === 'skip') return skip(deviceId, device.displayName, catalogueText(verdict.message, verdict.values));
    if (verdict.kind === 'askForInput') {
      pendingInput.value = {
        deviceId,
        deviceName: device.displayName,
        nickname: settings.nicknameMode === 'auto' ? nextNickname.value : '',
        customValues: defaultFieldValues(ledger.ledgerTemplate),
      };
      phase.value = 'waitingInput';
      return;
    }
    void setUp(deviceId, settings.registerLedger ? nextNickname.value : '', {});
  }

  function evaluate(): void {
    if (phase.value === 'idle' || phase.value === 'processing') return;
    const ids = device.devices.map((connected) => connected.id);
    for (const id of [...handled]) if (!ids.includes(id)) handled.delete(id);
    if (ids.length !== 1) {
      pendingInput.value = null;
      phase.value = ids.length > 1 ? 'multipleKeys' : 'waitingKey';
      return;
    }
    const id = ids[0] as string;
    if (handled.has(id)) {
      pendingInput.value = null;
      phase.value = 'waitingRemoval';
      return;
    }
    if (phase.value === 'waitingInput' && pendingInput.value?.deviceId === id) return;
    pendingInput.value = null;
    phase.value = 'waitingKey';
    if (device.selectedDeviceId === id && device.deviceInfo !== null) examine(id);
  }

  watch(() => [device.devices.map((connected) => connected.id).join('\n'), device.selectedDeviceId, device.deviceInfo], evaluate);

  function start(pin: string): void {
    if (isRunning.value || device.devices.length > 0) return;
    initialPin = pin;
    handled.clear();
    pendingInput.value = null;
    phase.value = 'waitingKey';
    evaluate();
  }

  function stop(): void {
    if (isProcessing.value) return;
    phase.value = 'idle';
    currentStep.value = null;
    initialPin = '';
    handled.clear();
    pendingInput.value = null;
  }

  function clearLog(): void {
    if (!isProcessing.value) log.value = [];
  }

  function submitPendingInput(): void {
    const pending = pendingInput.value;
    if (phase.value !== 'waitingInput' || pending === null) return;
    void setUp(pending.deviceId, pending.nickname, pending.customValues);
  }

  function skipPendingInput(): void {
    const pending = pendingInput.value;
    if (phase.value !== 'waitingInput' || pending === null) return;
    skip(pending.deviceId, pending.deviceName, catalogueText('kitting.log.skippedByUser'));
  }

  return {
    settings,
    phase,
    currentStep,
    pendingInput,
    log,
    isRunning,
    isProcessing,
    nextNickname,
    counts,
    start,
    stop,
    clearLog,
    submitPendingInput,
    skipPendingInput,
  };
});
