// What a test that drives a dev page does to the fake back end: answer or
// refuse a command, hold it unanswered until it settles or fails, send an event.
import type { FakeBackEnd } from '../bridge.fake';

interface Held {
  resolve(value: unknown): void;
  reject(text: string): void;
}

export function fakeControls(backEnd: FakeBackEnd) {
  const held = new Map<string, Held>();
  return {
    answer(command: string, value: unknown): void {
      backEnd.handle(command, () => value);
    },
    refuse(command: string, text: string): void {
      backEnd.handle(command, () => Promise.reject(text));
    },
    hold(command: string): void {
      backEnd.handle(command, () => new Promise((resolve, reject) => held.set(command, { resolve, reject })));
    },
    settle(command: string, value: unknown): void {
      held.get(command)?.resolve(value);
    },
    fail(command: string, text: string): void {
      held.get(command)?.reject(text);
    },
    emit(event: string, payload: unknown): void {
      backEnd.emit(event, payload);
    },
  };
}
