import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { defineComponent, h, KeepAlive, type PropType } from 'vue';
import DevJwtDecoder from './DevJwtDecoder.vue';
import { createAppI18n } from '../../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../bridge.fake';
import type { JwtParseResult } from './jwt-tool';

// Window drag-and-drop subscriptions as the tool asks for them, each finished
// by the test and counting how often its listener was released.
interface PendingSubscription {
  finish(): void;
  released: number;
}
const dragSubscriptions = vi.hoisted((): PendingSubscription[] => []);
vi.mock('../../api/drag-drop', () => ({
  onDragDrop: () =>
    new Promise<() => void>((resolve) => {
      const subscription: PendingSubscription = {
        released: 0,
        finish: () => resolve(() => (subscription.released += 1)),
      };
      dragSubscriptions.push(subscription);
    }),
}));

// The tool inside a kept-alive slot, as the developer tools page holds it.
const Elsewhere = defineComponent({ render: () => h('p') });
const KeptTool = defineComponent({
  props: { shown: { type: Boolean as PropType<boolean>, required: true } },
  setup: (props) => () => h(KeepAlive, null, [props.shown ? h(DevJwtDecoder) : h(Elsewhere)]),
});

function parsed(payload: unknown): JwtParseResult {
  return { header: { alg: 'none' }, payload, signatureHex: '', signatureB64: '', certificates: [], rawHeaderB64: '', rawPayloadB64: '' };
}

describe('the JWT tool', () => {
  let backEnd: FakeBackEnd;
  let answers: Map<string, { resolve: (value: unknown) => void; reject: (error: string) => void }>;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    answers = new Map();
    backEnd.handle('dev_parse_jwt', (args) => new Promise((resolve, reject) => answers.set(String(args.jwt), { resolve, reject })));
  });
  afterEach(() => restoreWebViewTransport());

  const mountTool = () => mount(DevJwtDecoder, { global: { plugins: [createAppI18n('en')] } });

  it('parses the sample at once, trimmed input on every change', async () => {
    const tool = mountTool();
    await flushPromises();
    expect(backEnd.calls.map((call) => call.cmd)).toEqual(['dev_parse_jwt']);
    await tool.get('[data-testid="jwt-input"]').setValue('\n  a.b  \n');
    await flushPromises();
    expect(answers.has('a.b')).toBe(true);
  });

  it.each([
    ['an older answer arriving later', ['a.b', 'c.d']],
    ['answers arriving in order', ['c.d', 'a.b']],
  ])('shows only the answer to the latest input with %s', async (_case, finishOrder) => {
    const tool = mountTool();
    await tool.get('[data-testid="jwt-input"]').setValue('a.b');
    await tool.get('[data-testid="jwt-input"]').setValue('c.d');
    await flushPromises();
    for (const token of finishOrder) answers.get(token)!.resolve(parsed(`payload of ${token}`));
    await flushPromises();
    expect(tool.get('[data-testid="jwt-payload"]').text()).toBe('payload of c.d');
  });

  it('drops a late failure of an older input and shows failures as written, not as HTML', async () => {
    const tool = mountTool();
    await tool.get('[data-testid="jwt-input"]').setValue('a.b');
    await tool.get('[data-testid="jwt-input"]').setValue('x.y');
    await flushPromises();
    answers.get('x.y')!.reject('<b>JWT は 2 つまたは 3 つのパート</b>');
    answers.get('a.b')!.resolve(parsed('old'));
    await flushPromises();
    expect(tool.find('[data-testid="jwt-result"]').exists()).toBe(false);
    expect(tool.get('[data-testid="jwt-error"]').text()).toBe('<b>JWT は 2 つまたは 3 つのパート</b>');
    expect(tool.get('[data-testid="jwt-error"]').element.children).toHaveLength(0);
  });

  it('clearing forgets an answer still on its way', async () => {
    const tool = mountTool();
    await tool.get('[data-testid="jwt-input"]').setValue('a.b');
    await flushPromises();
    await tool.get('[data-testid="jwt-clear"]').trigger('click');
    answers.get('a.b')!.resolve(parsed('late'));
    await flushPromises();
    expect(tool.find('[data-testid="jwt-result"]').exists()).toBe(false);
  });

  it.each([
    ['in order', [0, 1]],
    ['in reverse', [1, 0]],
  ])('keeps one drop listener, released on leaving, when subscriptions finish %s', async (_case, finishOrder) => {
    dragSubscriptions.length = 0;
    const host = mount(KeptTool, { props: { shown: true }, global: { plugins: [createAppI18n('en')] } });
    await host.setProps({ shown: false });
    await host.setProps({ shown: true });
    for (const index of finishOrder) dragSubscriptions[index]!.finish();
    await flushPromises();
    expect(dragSubscriptions.map((subscription) => subscription.released)).toEqual([1, 0]);
    await host.setProps({ shown: false });
    expect(dragSubscriptions.map((subscription) => subscription.released)).toEqual([1, 1]);
    host.unmount();
  });

  it.each([
    [2048, null, 'token.jwt (2.0 KB)'],
    [32 * 1024 * 1024 + 1, 'ファイル読み込みエラー: file is larger than 32 MiB', null],
  ])('reads a chosen file of %i bytes only within the cap', async (size, error, label) => {
    const tool = mountTool();
    await flushPromises();
    const file = new File(['a.b'], 'token.jwt');
    Object.defineProperty(file, 'size', { value: size });
    const input = tool.get('input[type="file"]');
    Object.defineProperty(input.element, 'files', { value: [file] });
    await input.trigger('change');
    await flushPromises();
    expect(tool.find('[data-testid="jwt-error"]').exists() ? tool.get('[data-testid="jwt-error"]').text() : null).toBe(error);
    expect(tool.find('[data-testid="jwt-file-label"]').exists() ? tool.get('[data-testid="jwt-file-label"]').text() : null).toBe(label);
  });
});
