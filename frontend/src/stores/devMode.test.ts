import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { flushPromises } from '@vue/test-utils';
import { installFakeBackEnd, restoreWebViewTransport } from '../bridge.fake';
import { appendUnlockKey, isIgnoredUnlockKey, useDevModeStore, type UnlockKeyPress } from './devMode';
import { storedKeys } from '../test-support/stored-literals';

const sequence = ['Home', 'Home', 'End', 'End', 'Insert', 'Delete', 'Insert', 'Delete', 'q', 'm'];

function typeKeys(keys: readonly string[]): number {
  let buffer: string[] = [];
  let completions = 0;
  for (const key of keys) {
    const progress = appendUnlockKey(buffer, key);
    buffer = progress.buffer;
    if (progress.complete) completions += 1;
  }
  return completions;
}

describe('developer-mode unlock sequence', () => {
  const cases: [string, string[], number][] = [
    ['the sequence', sequence, 1],
    ['one key in front of it', ['x', ...sequence], 1],
    ['it twice', [...sequence, ...sequence], 2],
    ['it with Caps Lock on', [...sequence.slice(0, 8), 'Q', 'M'], 1],
    ['Shift pressed for the letters', [...sequence.slice(0, 8), 'Shift', 'Q', 'Shift', 'M'], 0],
    ['a wrong key in between', [...sequence.slice(0, 5), 'a', ...sequence.slice(5)], 0],
    ['a wrong key, then all of it again', [...sequence.slice(0, 5), 'a', ...sequence], 1],
    ['nine of the ten keys', sequence.slice(0, 9), 0],
    ['the sequence reversed', [...sequence].reverse(), 0],
  ];
  it.each(cases)('typing %s completes it %d time(s)', (_, keys, completions) => {
    expect(typeKeys(keys)).toBe(completions);
  });

  it('empties the buffer on completion and keeps at most ten values', () => {
    let buffer: string[] = [];
    for (const key of ['a', 'b', ...sequence.slice(0, 9)]) buffer = appendUnlockKey(buffer, key).buffer;
    expect(buffer).toEqual(['b', ...sequence.slice(0, 9).map((key) => key.toLowerCase())]);
    expect(appendUnlockKey(buffer, 'm')).toEqual({ buffer: [], complete: true });
  });

  function press(overrides: Partial<UnlockKeyPress>): UnlockKeyPress {
    return { key: 'q', ctrlKey: false, altKey: false, metaKey: false, target: document.body, ...overrides };
  }

  function element(html: string): HTMLElement {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    return holder.firstElementChild as HTMLElement;
  }

  const pressCases: [string, Partial<UnlockKeyPress>, boolean][] = [
    ['on the page', {}, false],
    ['on a button', { target: element('<button>b</button>') }, false],
    ['without a target', { target: null }, false],
    ['with Shift only', {}, false],
    ['with Ctrl', { ctrlKey: true }, true],
    ['with Alt', { altKey: true }, true],
    ['with Meta', { metaKey: true }, true],
    ['in an input field', { target: element('<input>') }, true],
    ['in a text area', { target: element('<textarea></textarea>') }, true],
    ['in a drop-down list', { target: element('<select></select>') }, true],
  ];
  it.each(pressCases)('a key press %s is ignored: %s', (_, overrides, ignored) => {
    expect(isIgnoredUnlockKey(press(overrides))).toBe(ignored);
  });

  it('ignores a key press in an editable element', () => {
    const editable = element('<div contenteditable="true"></div>');
    Object.defineProperty(editable, 'isContentEditable', { value: true });
    expect(isIgnoredUnlockKey(press({ target: editable }))).toBe(true);
  });
});

describe('devMode store', () => {
  beforeEach(() => {
    window.localStorage.clear();
    setActivePinia(createPinia());
  });
  afterEach(() => window.localStorage.clear());

  const stored: [string | null, boolean][] = [
    ['true', true],
    ['false', false],
    ['TRUE', false],
    [null, false],
  ];
  it.each(stored)('starts from the stored value %j as %s', (value, expected) => {
    if (value !== null) window.localStorage.setItem(storedKeys.devModeEnabled, value);
    expect(useDevModeStore().isDevMode).toBe(expected);
  });

  it('unlocks once through the back end, stores every change and toggles back off', async () => {
    const backEnd = installFakeBackEnd();
    backEnd.handle('plugin:devmode|unlock', () => true).handle('plugin:devmode|lock', () => null);
    const devMode = useDevModeStore();
    expect(await devMode.unlock()).toBe(true);
    expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe('true');
    expect(await devMode.unlock()).toBe(false);
    expect(devMode.isDevMode).toBe(true);
    devMode.toggleDevMode();
    expect(devMode.isDevMode).toBe(false);
    expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe('false');
    devMode.setDevMode(true);
    expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBe('true');
    await flushPromises();
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['plugin:devmode|unlock', 'plugin:devmode|lock']);
    restoreWebViewTransport();
  });

  it('stays off when the back end refuses the unlock', async () => {
    installFakeBackEnd().handle('plugin:devmode|unlock', () => {
      throw 'not typed in the window';
    });
    const devMode = useDevModeStore();
    expect(await devMode.unlock()).toBe(false);
    expect(devMode.isDevMode).toBe(false);
    expect(window.localStorage.getItem(storedKeys.devModeEnabled)).toBeNull();
    restoreWebViewTransport();
  });
});
