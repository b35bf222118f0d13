// What the root component does at start: the reactions to the connected key,
// the four start-up requests once it is mounted, and the first-run check once
// they have settled and the terms are accepted.
import { onMounted, ref } from 'vue';
import { startUpRequests } from './start-up-requests';
import { useFirstRun } from './first-run';
import { useKeyReactions, type KeyReactionOptions } from './key-reactions';

export interface StartUpOptions extends KeyReactionOptions {
  // Decided once at set-up: the stored acceptance lacks the current terms version.
  showTermsGate: boolean;
}

export function useStartUp(options: StartUpOptions) {
  const termsGateShown = ref(options.showTermsGate);
  const firstRun = useFirstRun();
  let acceptTerms: () => void = () => {};
  const termsAccepted = options.showTermsGate ? new Promise<void>((resolve) => (acceptTerms = resolve)) : Promise.resolve();
  let markFirstRunChecked: () => void = () => {};
  const firstRunChecked = new Promise<void>((resolve) => (markFirstRunChecked = resolve));

  useKeyReactions(options);

  onMounted(() => {
    // One chain from the requests to the first-run check: a failed
    // subscription rejects its end unhandled, so it reaches the log once
    // whether or not the terms are agreed meanwhile, and the first-run check
    // is skipped for this run.
    void startUpRequests()
      .then(() => termsAccepted)
      .then(firstRun.runFirstRunCheck)
      .finally(markFirstRunChecked);
  });

  // After the acceptance is recorded: hides the gate, then waits until the
  // start-up requests and the first-run check are through. Never rejects.
  async function termsAgreed(): Promise<void> {
    termsGateShown.value = false;
    acceptTerms();
    await firstRunChecked;
  }

  return { termsGateShown, termsAgreed, ...firstRun };
}
