// The playground's operations as the screen runs them: the checks before the
// key is asked, the PIN check, the PIN dialog, the account chooser and what
// the alert says afterwards.
import { catalogueText } from '../../alerts/alert-text';
import { computed, ref, type Ref } from 'vue';
import { translate } from '../../i18n';
import type { PlaygroundAuthenticateResult } from '../../api/playground-types';
import { failureText } from '../../errors/translate-fido-error';
import type { FeedbackAlertState } from '../../alerts/useFeedbackAlert';
import { usePlaygroundStore } from '../../stores/playground';
import { trimWhiteSpace } from '../../text/white-space';
import { accountName } from './playground-text';
import type { PlaygroundSettings } from './playground-settings';

export type PlaygroundOperation = 'register' | 'authenticate' | 'passkey';

export function usePlaygroundFlow(userName: Ref<string>, settings: Ref<PlaygroundSettings>, alert: FeedbackAlertState, openSettings: () => void) {
  const playground = usePlaygroundStore();
  const running = ref<PlaygroundOperation | null>(null);
  const pinPrompt = ref<{ operation: PlaygroundOperation; error: string | null } | null>(null);
  const choosing = ref<PlaygroundAuthenticateResult | null>(null);
  const name = computed(() => trimWhiteSpace(userName.value));
  const sessionCredentials = computed(() => (name.value ? playground.credentials.filter((c) => c.userName === name.value) : []));

  function report(recorded: PlaygroundAuthenticateResult): void {
    const names = recorded.assertions.map((assertion) => accountName(assertion, playground.credentials)).filter(Boolean).join(', ');
    const assertions = recorded.assertions;
    if (assertions.some((a) => a.signatureVerified === false || !a.rpIdHashMatches || !a.userVerificationSatisfied)) {
      alert.showWarning(catalogueText('playground.authenticateVerifyFailed'));
    } else if (assertions.some((a) => a.signatureVerified === null)) {
      alert.showInfo(names ? catalogueText('playground.authenticateUnverifiedUser', { name: names }) : catalogueText('playground.authenticateUnverified'));
    } else {
      alert.showSuccess(names ? catalogueText('playground.authenticateSuccessUser', { name: names }) : catalogueText('playground.authenticateSuccess'));
    }
  }

  async function perform(operation: PlaygroundOperation, pin?: string): Promise<void> {
    if (operation === 'register') {
      const result = await playground.register({
        userName: name.value,
        userVerification: settings.value.registerUserVerification,
        residentKey: settings.value.residentKey,
        attestation: settings.value.attestation,
        algorithms: [...settings.value.algorithms],
        excludeCredentials: sessionCredentials.value.map((credential) => credential.credentialId),
        ...(pin ? { pin } : {}),
      });
      if (result.userVerificationSatisfied) alert.showSuccess(catalogueText('playground.registerSuccess'));
      else alert.showWarning(catalogueText('playground.uvNotSatisfied'));
      return;
    }
    const allowCredentials = operation === 'passkey' ? [] : sessionCredentials.value.map(({ credentialId }) => ({ credentialId }));
    const result = await playground.authenticate({
      userVerification: settings.value.authenticateUserVerification,
      allowCredentials,
      ...(pin ? { pin } : {}),
    });
    if (result.assertions.length > 1) choosing.value = result;
    else report(playground.recordAuthentication(result));
  }

  async function run(operation: PlaygroundOperation, pin?: string): Promise<void> {
    running.value = operation;
    try {
      await perform(operation, pin);
    } catch (failure) {
      const lowered = failureText(failure).toLowerCase();
      if (!pin && (lowered.includes('pin_required') || lowered.includes('0x36'))) {
        pinPrompt.value = { operation, error: null };
      } else if (pin && (lowered.includes('pin_invalid') || lowered.includes('0x31'))) {
        pinPrompt.value = { operation, error: translate('fidoErrors.pinInvalid') };
      } else {
        alert.showError(failure);
      }
    } finally {
      running.value = null;
    }
  }

  async function start(operation: PlaygroundOperation): Promise<void> {
    if (operation === 'register' && !name.value) return alert.showError(catalogueText('playground.userNameRequired'));
    if (operation === 'register' && settings.value.algorithms.length === 0) {
      openSettings();
      return alert.showError(catalogueText('playground.algorithmRequired'));
    }
    if (operation === 'authenticate' && name.value && sessionCredentials.value.length === 0) {
      return alert.showError(catalogueText('playground.userNotRegistered', { name: name.value }));
    }
    alert.clear();
    let needed: boolean;
    try {
      needed = await playground.checkPinRequirement(
        operation === 'register'
          ? { operation: 'register', userVerification: settings.value.registerUserVerification, residentKey: settings.value.residentKey }
          : { operation: 'authenticate', userVerification: settings.value.authenticateUserVerification },
      );
    } catch (failure) {
      return alert.showError(failure);
    }
    if (needed) pinPrompt.value = { operation, error: null };
    else await run(operation);
  }

  function submitPin(pin: string): void {
    const operation = pinPrompt.value?.operation;
    pinPrompt.value = null;
    if (operation) void run(operation, pin);
  }

  function choose(index: number): void {
    const result = choosing.value;
    choosing.value = null;
    if (result) report(playground.recordAuthentication(result, index));
  }

  function cancelChoice(): void {
    choosing.value = null;
    playground.recordAuthenticationError(catalogueText('playground.accountSelectCanceled'));
    alert.showInfo(catalogueText('playground.accountSelectCanceled'));
  }

  return { running, pinPrompt, choosing, start, submitPin, choose, cancelChoice };
}
