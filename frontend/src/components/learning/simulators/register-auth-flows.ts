// The registration simulator's actions: register and sign in on the service
// that keeps nothing on the key (a) and on the one that stores a passkey on
// it (b), the account chooser, the tabs and starting over. Texts are kept as
// catalogue keys with their values, so the log follows a change of language.
import { reactive } from 'vue';
import { useFlowRunner, type FlowStep, type LogEntry } from './register-auth-runner';
import { defaultUser, randomHex, useDemoStorage, type ServiceId } from './register-auth-storage';

export type DemoTab = ServiceId | 'manage';

export interface DemoOutcome {
  success: boolean;
  text: string;
  params?: Record<string, string>;
}

const challengeBytes = 32;
const publicKeyBytes = 65;
const signatureBytes = 64;
const scheme = 'https://';

export function useRegisterAuthFlows(domainOf: (service: ServiceId) => string) {
  const runner = useFlowRunner();
  const demo = useDemoStorage();
  const screen = reactive({
    tab: 'a' as DemoTab,
    registerName: defaultUser,
    signInName: defaultUser,
    formError: null as string | null,
    result: null as DemoOutcome | null,
    chooser: [] as string[],
    heldSignature: '',
    confirming: null as string | null,
    deleted: false,
  });
  const service = (): ServiceId => (screen.tab === 'b' ? 'b' : 'a');

  function stop(): void {
    runner.stop();
    screen.chooser = [];
  }

  function run(steps: FlowStep[], onDone: () => void, keepLog = false): void {
    stop();
    screen.result = null;
    screen.formError = null;
    runner.run(steps, onDone, keepLog);
  }

  const finish = (outcome: DemoOutcome) => () => (screen.result = outcome);
  const signedIn = (to: ServiceId, user: string) => () => {
    demo.storage.signedIn[to] = true;
    screen.result = { success: true, text: 'authenticated', params: { user } };
  };
  const step = (entry: LogEntry, more: Omit<FlowStep, 'entry'> = {}): FlowStep => ({ entry, ...more });

  function register(): void {
    if (runner.state.running) return;
    const s = service();
    const user = screen.registerName.trim();
    if (user === '') {
      screen.formError = 'usernameRequired';
      return;
    }
    const domain = domainOf(s);
    const publicKey = randomHex(publicKeyBytes);
    run(
      [
        step({ actor: 'toKey', text: s === 'a' ? 'regRequestA' : 'regRequestB', params: { user }, value: randomHex(challengeBytes) }),
        step(
          { actor: 'key', text: s === 'a' ? 'regCreateA' : 'regCreateB', params: { user, domain } },
          { needsVerification: true, effect: s === 'b' ? () => demo.storePasskey(user) : undefined },
        ),
        step({ actor: 'toService', text: 'regReturn', value: publicKey }),
        step({ actor: 'service', text: 'regSave', params: { user } }, { effect: () => demo.saveRegistration(s, user, publicKey) }),
      ],
      () => {
        screen.signInName = user;
        screen.result = { success: true, text: 'registered' };
      },
    );
  }

  function signIn(): void {
    if (runner.state.running) return;
    const s = service();
    if (demo.storage.vaults[s].length === 0) {
      screen.formError = 'registerFirst';
      return;
    }
    const domain = domainOf(s);
    const challenge = step({ actor: 'toKey', text: s === 'a' ? 'authRequestA' : 'authRequestB', value: randomHex(challengeBytes) });
    const domainCheck = step({ actor: 'browser', text: 'authDomainCheck', params: { domain }, value: `${scheme}${domain}`, check: true });
    const signature = randomHex(signatureBytes);
    if (s === 'a') signInToA(challenge, domainCheck, signature);
    else signInToB(challenge, domainCheck, signature);
  }

  function signInToA(challenge: FlowStep, domainCheck: FlowStep, signature: string): void {
    const user = screen.signInName.trim();
    if (user === '') {
      screen.formError = 'usernameRequired';
      return;
    }
    if (!demo.storage.vaults.a.some((entry) => entry.user === user)) {
      stop();
      runner.state.log = [];
      Object.assign(screen, { formError: null, result: { success: false, text: 'userNotFound', params: { user } } });
      return;
    }
    challenge.entry.params = { user };
    run(
      [
        challenge,
        domainCheck,
        step({ actor: 'key', text: 'authSignA', value: signature }, { needsVerification: true }),
        step({ actor: 'service', text: 'authVerify', params: { user } }),
      ],
      signedIn('a', user),
    );
  }

  function signInToB(challenge: FlowStep, domainCheck: FlowStep, signature: string): void {
    const candidates = demo.candidates();
    const [only] = candidates;
    if (candidates.length === 0) {
      const notFound = step({ actor: 'key', text: 'authNotFoundB', error: true }, { needsVerification: true });
      run([challenge, domainCheck, notFound], finish({ success: false, text: 'authFailed' }));
    } else if (candidates.length === 1 && only !== undefined) {
      run(
        [
          challenge,
          domainCheck,
          step({ actor: 'key', text: 'authFindB', params: { user: only }, value: signature }, { needsVerification: true }),
          step({ actor: 'service', text: 'authVerify', params: { user: only } }),
        ],
        signedIn('b', only),
      );
    } else {
      const found = step({ actor: 'key', text: 'authFoundManyB', params: { count: candidates.length } }, { needsVerification: true });
      run([challenge, domainCheck, found], () => {
        screen.heldSignature = signature;
        screen.chooser = candidates;
      });
    }
  }

  function choose(user: string): void {
    screen.chooser = [];
    const steps = [
      step({ actor: 'key', text: 'authSignB', params: { user }, value: screen.heldSignature }),
      step({ actor: 'service', text: 'authVerify', params: { user } }),
    ];
    run(steps, signedIn('b', user), true);
  }

  function cancelChoice(): void {
    screen.chooser = [];
    screen.result = { success: false, text: 'selectCancelled' };
  }

  function chooseTab(tab: DemoTab): void {
    stop();
    runner.state.log = [];
    const user = tab === 'manage' ? defaultUser : demo.lastUser(tab);
    Object.assign(screen, { tab, result: null, formError: null, confirming: null, registerName: user, signInName: user });
  }

  function restart(): void {
    demo.clear();
    screen.deleted = false;
    chooseTab('a');
  }

  function confirmDelete(id: string): void {
    demo.deletePasskey(id);
    screen.confirming = null;
    screen.deleted = true;
  }

  return { runner, demo, screen, register, signIn, choose, cancelChoice, chooseTab, restart, confirmDelete };
}
