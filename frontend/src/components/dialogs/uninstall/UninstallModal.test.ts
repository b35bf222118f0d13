import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import UninstallModal from './UninstallModal.vue';
import { exitDelayMs } from './useUninstall';
import { createAppI18n, type Language } from '../../../i18n';
import { vTooltip } from '../../../tooltip/directive';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';

const answer = (keepData: boolean) => ({ success: true, message: '', appRemoved: false, dataCleared: !keepData });

describe('uninstall dialog', () => {
  let backEnd: FakeBackEnd;
  let wrapper: VueWrapper | undefined;
  let finishUninstall: (() => void) | null;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    finishUninstall = null;
    backEnd.handle('uninstall_app', (args) => new Promise((resolve) => (finishUninstall = () => resolve(answer(args.keepData as boolean)))));
    backEnd.handle('exit_app', () => null);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('language', 'en');
    sessionStorage.setItem('view', 'inventory');
  });
  afterEach(() => {
    wrapper?.unmount();
    restoreWebViewTransport();
    vi.useRealTimers();
    vi.restoreAllMocks();
    localStorage.clear();
    sessionStorage.clear();
    document.body.innerHTML = '';
  });

  function open(language: Language = 'en') {
    wrapper = mount(UninstallModal, {
      props: { isOpen: true },
      attachTo: document.body,
      global: { plugins: [createAppI18n(language)], directives: { tooltip: vTooltip } },
    });
    return wrapper;
  }

  const find = (testId: string) => wrapper!.find(`[data-testid="${testId}"]`);
  const disabled = (testId: string) => find(testId).attributes('disabled') !== undefined;
  const calls = (name: string) => backEnd.calls.filter((call) => call.cmd === name);
  const chooseErase = () => find('uninstall-mode-erase').get('input').setValue(true);
  const type = (text: string) => find('uninstall-confirmation').setValue(text);

  it.each([
    ['en', 'UNINSTALL', true],
    ['en', '  UNINSTALL\t', true],
    ['en', 'uninstall', false],
    ['en', 'UNINSTAL', false],
    ['en', '', false],
    ['ja', 'アンインストール', true],
    ['ja', 'UNINSTALL', false],
  ] as const)('in %s, typing %j matches: %s', async (language, typed, matches) => {
    open(language);
    await type(typed);
    expect([find('uninstall-confirmed').exists(), disabled('uninstall-run')]).toEqual([matches, !matches]);
  });

  it('names the keyword and shows it as the placeholder', () => {
    open();
    expect(wrapper!.get('label[for="uninstall-confirmation"]').text()).toBe('To confirm uninstallation, please type "UNINSTALL" below:');
    expect(find('uninstall-confirmation').attributes('placeholder')).toBe('UNINSTALL');
  });

  it.each([
    [true, ['The application bundle itself (moved to Trash on macOS)'], 'Keep Data & Uninstall'],
    [
      false,
      ['Local key inventory & custom notes (keys.json)', 'Application settings, locale preferences, and cache', 'The application bundle itself (moved to Trash on macOS)'],
      'Erase All Data & Uninstall',
    ],
  ])('keeping data %s lists what goes and labels the run button', async (keep, items, button) => {
    open();
    if (!keep) await chooseErase();
    expect(find('uninstall-items').findAll('li').map((item) => item.text())).toEqual(items);
    expect([find('uninstall-keep-box').exists(), find('uninstall-erase-box').exists()]).toEqual([keep, !keep]);
    expect(find('uninstall-run').text()).toBe(button);
  });

  it.each([true, false])('keeping data %s: sends the choice, clears storage only when erasing, then ends the program after the pause', async (keep) => {
    vi.useFakeTimers();
    open();
    if (!keep) await chooseErase();
    await type('UNINSTALL');
    await find('uninstall-run').trigger('click');
    expect(calls('uninstall_app').map((call) => call.args)).toEqual([{ keepData: keep }]);
    expect([find('uninstall-run').text(), disabled('uninstall-cancel'), disabled('uninstall-confirmation')]).toEqual(['Uninstalling...', true, true]);
    expect((wrapper!.get('fieldset').element as HTMLFieldSetElement).disabled).toBe(true);

    await find('uninstall-run').trigger('click');
    expect(calls('uninstall_app')).toHaveLength(1);

    finishUninstall!();
    await flushPromises();
    expect(find('uninstall-done-text').text()).toBe(
      keep ? 'The key ledger and settings have been kept on this computer. The application will close now...' : 'All local data has been erased. The application will close now...',
    );
    expect([localStorage.length > 0, sessionStorage.length > 0]).toEqual([keep, keep]);
    expect(wrapper!.find('button[aria-label]').exists()).toBe(false);

    vi.advanceTimersByTime(exitDelayMs - 1);
    expect(calls('exit_app')).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(calls('exit_app')).toHaveLength(1);
  });

  it('shows a failure in the alert and lets the user try again', async () => {
    backEnd.handle('uninstall_app', () => {
      throw 'アンインストール処理に失敗しました: disk gone';
    });
    open();
    await type('UNINSTALL');
    await find('uninstall-run').trigger('click');
    await flushPromises();
    expect(find('uninstall-message').text()).toContain('アンインストール処理に失敗しました: disk gone');
    expect(console.error).toHaveBeenCalledWith('Uninstall failed:', expect.anything());
    expect([find('uninstall-done').exists(), disabled('uninstall-run'), localStorage.length > 0]).toEqual([false, false, true]);
  });

  it('reports a refused exit on the console and stays on the closing view', async () => {
    vi.useFakeTimers();
    backEnd.handle('exit_app', () => {
      throw 'no';
    });
    open();
    await type('UNINSTALL');
    await find('uninstall-run').trigger('click');
    finishUninstall!();
    await flushPromises();
    vi.advanceTimersByTime(exitDelayMs);
    await flushPromises();
    expect(console.error).toHaveBeenCalledWith('Failed to exit app:', expect.anything());
    expect(find('uninstall-done').exists()).toBe(true);
  });

  const pressEscape = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));

  it('closing resets the choice and the text; Escape while busy is ignored', async () => {
    open();
    await flushPromises();
    await chooseErase();
    await type('UNINSTALL');
    await find('uninstall-cancel').trigger('click');
    expect(wrapper!.emitted('close')).toHaveLength(1);
    expect([find('uninstall-keep-box').exists(), (find('uninstall-confirmation').element as HTMLInputElement).value]).toEqual([true, '']);

    pressEscape();
    expect(wrapper!.emitted('close')).toHaveLength(2);

    await type('UNINSTALL');
    await find('uninstall-run').trigger('click');
    pressEscape();
    expect(wrapper!.emitted('close')).toHaveLength(2);
    finishUninstall!();
    await flushPromises();
    pressEscape();
    expect(wrapper!.emitted('close')).toHaveLength(2);
  });
});
