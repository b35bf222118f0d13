import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h, nextTick, ref } from 'vue';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createAppI18n } from '../../i18n';
import { vTooltip } from '../../tooltip/directive';
import { storedKeys, currentTermsVersion } from '../../test-support/stored-literals';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../bridge.fake';
import WelcomeModal from './WelcomeModal.vue';
import AboutModal from './AboutModal.vue';
import OssLicensesModal from './OssLicensesModal.vue';
import PermissionGuideModal from './PermissionGuideModal.vue';
import { appInfo } from './about/app-info';
import { chosenGuideTab, linuxRuleCommands, platformGuideTab } from './permission/guide-tabs';
import { hasAcceptedTerms, recordTermsAcceptance, termsText } from './terms/terms';
import { useFocusTrap } from './focus-trap';

const global = () => ({ plugins: [createAppI18n('en')], directives: { tooltip: vTooltip } });

let wrapper: VueWrapper | undefined;
afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
  window.localStorage.clear();
  document.body.innerHTML = '';
});

const byTestId = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`);

describe('terms', () => {
  it.each([
    ['the current version', JSON.stringify({ version: currentTermsVersion, acceptedAt: '2026-10-14T00:00:00.000Z' }), true],
    ['another version', JSON.stringify({ version: '2025-01-01', acceptedAt: '2025-01-01T00:00:00.000Z' }), false],
    ['malformed JSON', '{"version":', false],
    ['a bare text', JSON.stringify(currentTermsVersion), false],
    ['nothing', null, false],
  ])('a stored acceptance of %s counts as accepted: %s', (_name, stored, accepted) => {
    if (stored !== null) window.localStorage.setItem(storedKeys.termsAccepted, stored);
    expect(hasAcceptedTerms()).toBe(accepted);
  });

  it('records the current version and the time in UTC with milliseconds', () => {
    recordTermsAcceptance(new Date(Date.UTC(2026, 9, 14, 8, 30, 5, 7)));
    expect(JSON.parse(window.localStorage.getItem(storedKeys.termsAccepted)!)).toEqual({
      version: currentTermsVersion,
      acceptedAt: '2026-10-14T08:30:05.007Z',
    });
    expect(hasAcceptedTerms()).toBe(true);
  });

  it('has twelve articles in each language and English for anything but Japanese', () => {
    expect(termsText('ja').match(/^第\d+条/gm)).toHaveLength(12);
    expect(termsText('en').match(/^Article \d+ /gm)).toHaveLength(12);
    expect(termsText('fr')).toBe(termsText('en'));
    expect(termsText('ja')).toContain('2026年10月13日');
  });
});

describe('WelcomeModal', () => {
  function mountWelcome(props: { loading: boolean; error: string | null; isLoaded: boolean }) {
    wrapper = mount(WelcomeModal, { props, global: global() });
    return wrapper;
  }

  it.each([
    [{ loading: true, error: 'MDS_NETWORK: x', isLoaded: true }, 'loading', 'Skip and Get Started'],
    [{ loading: false, error: 'MDS_NETWORK: x', isLoaded: true }, 'loaded', 'Get Started'],
    [{ loading: false, error: 'MDS_NETWORK: x', isLoaded: false }, 'failed', 'Get Started'],
    [{ loading: false, error: null, isLoaded: false }, 'none', 'Get Started'],
  ])('%j shows the state %s', (props, state, start) => {
    mountWelcome(props);
    expect(byTestId('welcome-mds').attributes('data-state')).toBe(state);
    expect(byTestId('welcome-start').text()).toBe(start);
  });

  it('maps the failure and offers a retry', async () => {
    mountWelcome({ loading: false, error: 'MDS_NETWORK: 接続できません', isLoaded: false });
    expect(byTestId('welcome-mds-error').text()).toBe('Could not download the model database. Check your internet connection and proxy settings.');
    await byTestId('welcome-retry').trigger('click');
    await byTestId('welcome-start').trigger('click');
    expect(wrapper!.emitted('retry')).toHaveLength(1);
    expect(wrapper!.emitted('start')).toHaveLength(1);
  });
});

describe('AboutModal', () => {
  let backEnd: FakeBackEnd;
  beforeEach(() => {
    backEnd = installFakeBackEnd();
    appInfo.name = null;
    appInfo.version = null;
  });
  afterEach(() => restoreWebViewTransport());

  const asked = () => backEnd.calls.map((call) => call.cmd);

  it('asks the shell for the name and version once while the page lives', async () => {
    backEnd.handle('plugin:app|name', () => 'Zevrin Ostrel').handle('plugin:app|version', () => '1.0.0');
    wrapper = mount(AboutModal, { props: { isOpen: true }, global: global() });
    await flushPromises();
    expect([byTestId('about-product-name').text(), byTestId('about-version').text()]).toEqual(['Zevrin Ostrel', '1.0.0']);
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect(asked()).toEqual(['plugin:app|name', 'plugin:app|version']);
  });

  it('shows a dash for what the shell did not answer, reports it, and asks again next time', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    backEnd.handle('plugin:app|name', () => 'Zevrin Ostrel');
    wrapper = mount(AboutModal, { props: { isOpen: true }, global: global() });
    await flushPromises();
    expect(byTestId('about-version').text()).toBe('—');
    expect(consoleError).toHaveBeenCalledWith('Failed to load app info:', 'Command plugin:app|version not found');
    backEnd.handle('plugin:app|version', () => '1.0.0');
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    await flushPromises();
    expect(byTestId('about-version').text()).toBe('1.0.0');
  });
});

describe('OssLicensesModal', () => {
  const file = {
    texts: ['MIT text'],
    packages: [
      { name: 'vue', version: '3', license: 'MIT', repository: 'https://github.com/vuejs/core', kind: 'frontend', texts: [0] },
      { name: 'OpenSSL', version: '3.0', license: 'Apache-2.0', source: 'https://sources.debian.org/src/openssl/3.0/', kind: 'backend', texts: [] },
    ],
  };
  let fetchMock: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => vi.unstubAllGlobals());

  const answer = (body: unknown, status = 200) => Promise.resolve(new Response(JSON.stringify(body), { status }));

  async function open() {
    wrapper = mount(OssLicensesModal, { props: { isOpen: true }, global: global() });
    await flushPromises();
  }

  it('lists the entries, filters them and opens one row at a time', async () => {
    fetchMock.mockImplementation(() => answer(file));
    await open();
    expect(fetchMock).toHaveBeenCalledWith('/oss-licenses.json');
    expect(byTestId('oss-licenses-count').text()).toBe('2 items');
    await byTestId('oss-licenses-search').setValue('  APACHE ');
    expect(byTestId('oss-licenses-count').text()).toBe('1 items');
    await byTestId('oss-licenses-search').setValue('');
    const rows = () => wrapper!.findAll('[data-testid="oss-license-entry"]');
    await rows()[0]!.find('button').trigger('click');
    expect(rows()[0]!.text()).toContain('Repository:');
    expect(rows()[0]!.find('pre').text()).toBe('MIT text');
    await rows()[1]!.find('button').trigger('click');
    expect(rows()[0]!.find('pre').exists()).toBe(false);
    expect(rows()[1]!.text()).toContain('https://sources.debian.org/src/openssl/3.0/');
    expect(rows()[1]!.text()).toContain('No license text is included.');
    await rows()[1]!.find('button').trigger('click');
    expect(rows()[1]!.text()).not.toContain('No license text is included.');
  });

  it.each([
    ['an unsuccessful status', () => answer({}, 404), 'HTTP status 404'],
    ['a malformed file', () => answer({ texts: 'x' }), 'not an object'],
  ])('reports %s and offers a retry that fetches again', async (_name, failing, message) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    fetchMock.mockImplementationOnce(failing).mockImplementation(() => answer(file));
    await open();
    expect(byTestId('oss-licenses-failed').text()).toContain('Could not load the list of licenses.');
    expect(consoleError.mock.calls[0]?.[0]).toBe('Failed to load OSS licenses:');
    expect(String(consoleError.mock.calls[0]?.[1])).toContain(message);
    await byTestId('oss-licenses-failed').find('button').trigger('click');
    await flushPromises();
    expect(byTestId('oss-licenses-count').text()).toBe('2 items');
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it('fetches again when it reopens after a failed load', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fetchMock.mockImplementationOnce(() => answer({}, 500)).mockImplementation(() => answer(file));
    await open();
    expect(byTestId('oss-licenses-failed').exists()).toBe(true);
    await wrapper!.setProps({ isOpen: false });
    await wrapper!.setProps({ isOpen: true });
    await flushPromises();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(byTestId('oss-licenses-count').text()).toBe('2 items');
  });

  it('keeps what it loaded while it lives and fetches only once', async () => {
    fetchMock.mockImplementation(() => answer(file));
    await open();
    await wrapper!.setProps({ isOpen: false });
    await wrapper!.setProps({ isOpen: true });
    await flushPromises();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});

describe('PermissionGuideModal', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15', 'linux'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0', 'win'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'mac'],
    ['Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36', 'mac'],
    ['', 'mac'],
  ])('opens %s on the %s tab', (userAgent, tab) => {
    expect(platformGuideTab(userAgent)).toBe(tab);
  });

  it('keeps the chosen tab across openings, and copies a command with a mark for two seconds', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    chosenGuideTab.value = 'linux';
    wrapper = mount(PermissionGuideModal, { props: { isOpen: true }, global: global() });
    await byTestId('permission-tab-win').trigger('click');
    expect(byTestId('permission-panel-win').exists()).toBe(true);
    await wrapper.setProps({ isOpen: false });
    await wrapper.setProps({ isOpen: true });
    expect(byTestId('permission-panel-win').exists()).toBe(true);

    await byTestId('permission-tab-linux').trigger('click');
    const copy = byTestId('permission-linux-command-copy');
    expect(copy.text()).toBe('Copy');
    await copy.trigger('click');
    await flushPromises();
    expect(writeText).toHaveBeenCalledWith(linuxRuleCommands);
    expect(byTestId('permission-linux-command-copy').text()).toBe('Copied');
    vi.advanceTimersByTime(1999);
    await nextTick();
    expect(byTestId('permission-linux-command-copy').text()).toBe('Copied');
    vi.advanceTimersByTime(1);
    await nextTick();
    expect(byTestId('permission-linux-command-copy').text()).toBe('Copy');
    vi.useRealTimers();
  });
});

describe('focus trap', () => {
  beforeEach(() => {
    // happy-dom lays nothing out; every element counts as displayed.
    vi.spyOn(HTMLElement.prototype, 'getClientRects').mockImplementation(() => [new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList);
  });

  function mountTrap(inner: () => ReturnType<typeof h>[]) {
    const Trap = defineComponent({
      setup() {
        const dialog = ref<HTMLElement | null>(null);
        useFocusTrap(dialog);
        return () => h('div', [h('button', { id: 'outside' }, 'outside'), h('div', { ref: dialog, id: 'dialog' }, inner())]);
      },
    });
    wrapper = mount(Trap, { attachTo: document.body });
  }

  const focused = () => document.activeElement?.id;
  const tab = (shiftKey = false) => {
    const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
    (document.activeElement ?? document.body).dispatchEvent(event);
    return event.defaultPrevented;
  };

  it('wraps Tab and Shift+Tab around the dialog and skips what cannot take focus', () => {
    mountTrap(() => [
      h('a', { id: 'no-address' }, 'x'),
      h('button', { id: 'first' }, 'first'),
      h('input', { id: 'hidden', type: 'hidden' }),
      h('button', { id: 'disabled', disabled: true }, 'disabled'),
      h('div', { id: 'minus', tabindex: -1 }),
      h('textarea', { id: 'last' }),
    ]);
    (document.getElementById('last') as HTMLElement).focus();
    expect(tab()).toBe(true);
    expect(focused()).toBe('first');
    expect(tab(true)).toBe(true);
    expect(focused()).toBe('last');
    (document.getElementById('first') as HTMLElement).focus();
    expect(tab()).toBe(false);
  });

  it('brings focus that lands outside back to the first element, and Tab from outside goes in', () => {
    mountTrap(() => [h('button', { id: 'first' }, 'first'), h('button', { id: 'last' }, 'last')]);
    (document.getElementById('outside') as HTMLElement).focus();
    expect(focused()).toBe('first');
    document.body.focus();
    (document.activeElement as HTMLElement | null)?.blur();
    expect(tab(true)).toBe(true);
    expect(focused()).toBe('last');
  });

  it('keeps Tab from doing anything when nothing can take focus', () => {
    mountTrap(() => [h('p', 'text')]);
    expect(tab()).toBe(true);
  });
});
