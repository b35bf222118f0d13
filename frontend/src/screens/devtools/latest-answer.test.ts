import { describe, expect, it } from 'vitest';
import { latestAnswer } from './latest-answer';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe('latestAnswer', () => {
  it.each([
    ['the older answer arrives last', [0, 1], ['second']],
    ['the answers arrive in order', [1, 0], ['second']],
  ])('shows only the latest answer when %s', async (_case, finishOrder, expected) => {
    const latest = latestAnswer();
    const shown: string[] = [];
    const requests = [deferred<string>(), deferred<string>()];
    const runs = requests.map((request) =>
      latest.run(() => request.promise, (outcome) => shown.push(outcome.ok ? outcome.value : 'failed')),
    );
    const values = ['first', 'second'];
    for (const index of finishOrder) requests[index]!.resolve(values[index]!);
    await Promise.all(runs);
    expect(shown).toEqual(expected);
  });

  it('drops a late failure of an older request', async () => {
    const latest = latestAnswer();
    const shown: string[] = [];
    const older = deferred<string>();
    const first = latest.run(() => older.promise, (outcome) => shown.push(outcome.ok ? outcome.value : 'failed'));
    await latest.run(() => Promise.resolve('newer'), (outcome) => shown.push(outcome.ok ? outcome.value : 'failed'));
    older.reject(new Error('old'));
    await first;
    expect(shown).toEqual(['newer']);
  });

  it('drops an answer still on its way once forgotten', async () => {
    const latest = latestAnswer();
    const shown: string[] = [];
    const pending = deferred<string>();
    const run = latest.run(() => pending.promise, (outcome) => shown.push(outcome.ok ? outcome.value : 'failed'));
    latest.forget();
    pending.resolve('late');
    await run;
    expect(shown).toEqual([]);
  });
});
