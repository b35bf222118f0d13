import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { compositionSettleMs, useImeGuard } from './ime-guard';

// A form of named inputs: "name" is a required text field, "name?" an
// optional one, "name!" a disabled one, "name#" a read-only one; "=value" fills it.
function formOf(...fields: string[]): HTMLFormElement {
  const form = document.createElement('form');
  for (const field of fields) {
    const [spec = '', value = ''] = field.split('=');
    const input = document.createElement('input');
    input.name = spec.replace(/[?!#]$/, '');
    input.value = value;
    input.required = !spec.endsWith('?');
    input.disabled = spec.endsWith('!');
    input.readOnly = spec.endsWith('#');
    form.append(input);
  }
  document.body.append(form);
  return form;
}

const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;

function pressEnter(target: Element, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  return event;
}

describe('useImeGuard', () => {
  let submit: Mock<() => void>;
  beforeEach(() => {
    vi.useFakeTimers();
    submit = vi.fn<() => void>();
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it.each([
    ['a blank field after it', ['current=1234', 'new=5678', 'confirm='], 'new', 'confirm'],
    ['only a blank field before it', ['current=', 'new=5678', 'confirm=5678'], 'confirm', 'current'],
    ['the first of two blank fields after it', ['current=1', 'new=', 'confirm='], 'current', 'new'],
    ['a field of blanks only', ['current=1', 'new=   ', 'confirm=1'], 'confirm', 'new'],
    ['a required blank field, an optional one ignored', ['note?=', 'pin='], 'note', 'pin'],
  ])('moves to %s instead of submitting', (_case, fields, from, to) => {
    formOf(...fields);
    const event = pressEnter(field(from));
    useImeGuard().handleEnterKey(event, submit);
    expect(submit).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(field(to));
    expect(event.defaultPrevented).toBe(true);
  });

  it('selects the blanks of the field it moves to', () => {
    formOf('new=  ', 'confirm=1');
    const select = vi.spyOn(field('new'), 'select');
    useImeGuard().handleEnterKey(pressEnter(field('confirm')), submit);
    expect(select).toHaveBeenCalled();
  });

  it.each([
    ['every required field filled', ['current=1234', 'new=5678', 'confirm=5678'], 'confirm'],
    ['optional fields blank', ['note?=', 'pin=1'], 'pin'],
    ['no required field and all filled', ['a?=1', 'b?=2'], 'a'],
    ['one field only, blank', ['pin='], 'pin'],
    ['the other fields disabled or read-only', ['pin=', 'other!=', 'shown#='], 'pin'],
  ])('submits with %s', (_case, fields, from) => {
    formOf(...fields);
    const event = pressEnter(field(from));
    useImeGuard().handleEnterKey(event, submit);
    expect(submit).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(true);
  });

  it.each([
    ['hidden', (input: HTMLInputElement) => (input.type = 'hidden')],
    // The test DOM lays nothing out: the field says what a hidden one says.
    [
      'not laid out',
      (input: HTMLInputElement) => {
        Object.defineProperty(input, 'offsetParent', { value: null });
        input.getClientRects = () => ({ length: 0 }) as DOMRectList;
      },
    ],
    ['a checkbox', (input: HTMLInputElement) => (input.type = 'checkbox')],
  ])('submits past a blank required field that is %s', (_case, makeUnfit) => {
    const form = formOf('pin=1234', 'other=');
    makeUnfit(field('other'));
    const event = pressEnter(field('pin'));
    useImeGuard().handleEnterKey(event, submit);
    expect(submit).toHaveBeenCalledTimes(1);
    expect(form.contains(document.activeElement)).toBe(false);
  });

  it('submits from a field that lies in no form', () => {
    const input = document.createElement('input');
    document.body.append(input);
    useImeGuard().handleEnterKey(pressEnter(input), submit);
    expect(submit).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['another key', () => pressEnter(field('pin'), { key: 'a' })],
    ['Enter on a button', () => pressEnter(document.createElement('button'))],
    ['Enter on a text area', () => pressEnter(document.createElement('textarea'))],
    ['Enter on a checkbox', () => pressEnter(Object.assign(document.createElement('input'), { type: 'checkbox' }))],
    ['Enter that the input method takes', () => pressEnter(field('pin'), { isComposing: true })],
    ['Enter with the input method key code', () => pressEnter(field('pin'), { keyCode: 229 })],
  ])('leaves %s alone', (_case, makeEvent) => {
    formOf('pin=1234');
    const event = makeEvent();
    useImeGuard().handleEnterKey(event, submit);
    expect(submit).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(false);
  });

  it('ignores Enter while composing and for 100 ms after the composition ends', () => {
    formOf('new=', 'confirm=');
    const guard = useImeGuard();
    const enterIn = (name: string) => {
      const event = pressEnter(field(name));
      field(name).focus();
      guard.handleEnterKey(event, submit);
      return event;
    };
    guard.onCompositionStart();
    enterIn('new');
    guard.onCompositionEnd();
    vi.advanceTimersByTime(compositionSettleMs - 1);
    // The browser would take this Enter as a submission of its own.
    expect(enterIn('new').defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(field('new'));
    vi.advanceTimersByTime(1);
    enterIn('new');
    expect(document.activeElement).toBe(field('confirm'));
    expect(submit).not.toHaveBeenCalled();
  });

  it('keeps composing when a new composition starts before the last one settled', () => {
    formOf('pin=1');
    const guard = useImeGuard();
    guard.onCompositionStart();
    guard.onCompositionEnd();
    guard.onCompositionStart();
    vi.advanceTimersByTime(compositionSettleMs * 2);
    guard.handleEnterKey(pressEnter(field('pin')), submit);
    expect(submit).not.toHaveBeenCalled();
  });
});
