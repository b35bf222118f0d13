import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { onDragDrop, type DragDropEvent } from './drag-drop';
import { appName, appVersion, openUrl, revealItemInDir, saveDialog } from './shell-services';

describe('shell services', () => {
  let backEnd: FakeBackEnd;
  beforeEach(() => {
    backEnd = installFakeBackEnd();
  });
  afterEach(restoreWebViewTransport);

  const filters = [{ name: 'CSV', extensions: ['csv'] }];
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
    ['appName', () => appName(), 'plugin:app|name', {}],
    ['appVersion', () => appVersion(), 'plugin:app|version', {}],
    ['saveDialog with options', () => saveDialog({ defaultPath: 'keys.csv', filters }), 'plugin:dialog|save', { defaultPath: 'keys.csv', filters }],
    ['saveDialog with a title', () => saveDialog({ title: 'Save', defaultPath: 'k.csv' }), 'plugin:dialog|save', { title: 'Save', defaultPath: 'k.csv' }],
    ['saveDialog without options', () => saveDialog(), 'plugin:dialog|save', {}],
    ['openUrl', () => openUrl('https://example.com/a?b=c'), 'plugin:opener|open_url', { url: 'https://example.com/a?b=c' }],
    ['revealItemInDir', () => revealItemInDir('/home/u/keys.csv'), 'plugin:opener|reveal_item_in_dir', { path: '/home/u/keys.csv' }],
  ];
  it.each(cases)('%s sends its command and arguments', async (_, call, cmd, args) => {
    backEnd.handle(cmd, () => null);
    await call();
    expect(backEnd.calls).toEqual([{ cmd, args }]);
  });

  it('saveDialog resolves with the chosen path, or null when cancelled', async () => {
    const answers = ['/home/u/keys.csv', null];
    backEnd.handle('plugin:dialog|save', () => answers.shift());
    await expect(saveDialog()).resolves.toBe('/home/u/keys.csv');
    await expect(saveDialog()).resolves.toBeNull();
  });

  it('onDragDrop turns the four drag events into typed events until unlistened', async () => {
    const received: DragDropEvent[] = [];
    const unlisten = await onDragDrop((event) => received.push(event));
    const at = { x: 120, y: 45 };
    backEnd.emit('drag-enter', { paths: ['/tmp/a.zvb'], position: at });
    backEnd.emit('drag-over', { position: { x: 121, y: 46 } });
    backEnd.emit('drag-leave', null);
    backEnd.emit('drag-drop', { paths: ['/tmp/a.zvb', '/tmp/b.zvb'], position: at });
    unlisten();
    backEnd.emit('drag-drop', { paths: ['/tmp/late.zvb'], position: at });

    expect(received).toEqual([
      { type: 'enter', paths: ['/tmp/a.zvb'], position: at },
      { type: 'over', position: { x: 121, y: 46 } },
      { type: 'leave' },
      { type: 'drop', paths: ['/tmp/a.zvb', '/tmp/b.zvb'], position: at },
    ]);
  });
});
