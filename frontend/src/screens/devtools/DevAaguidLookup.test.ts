import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import DevAaguidLookup from './DevAaguidLookup.vue';
import { createAppI18n } from '../../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../bridge.fake';

const first = '11111111111111111111111111111111';
const second = '22222222222222222222222222222222';

describe('the AAGUID tool', () => {
  let backEnd: FakeBackEnd;
  let answers: Map<string, { resolve: (value: unknown) => void; reject: (error: string) => void }>;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    answers = new Map();
    backEnd.handle('lookup_mds_raw', (args) => new Promise((resolve, reject) => answers.set(String(args.aaguid), { resolve, reject })));
  });
  afterEach(() => restoreWebViewTransport());

  const mountTool = () => mount(DevAaguidLookup, { global: { plugins: [createAppI18n('en')] } });
  const model = (name: string) => ({ description: name });

  async function searchFor(tool: ReturnType<typeof mountTool>, aaguid: string): Promise<void> {
    await tool.get('[data-testid="aaguid-input"]').setValue(aaguid);
    await tool.get('[data-testid="aaguid-search"]').trigger('click');
    await flushPromises();
  }

  it.each([
    ['a model entry', (pending: { resolve: (value: unknown) => void }) => pending.resolve(model('Old Key'))],
    ['an answer without a model', (pending: { resolve: (value: unknown) => void }) => pending.resolve({})],
    ['a failure', (pending: { reject: (error: string) => void }) => pending.reject('lookup failed')],
  ])('drops %s for an AAGUID no longer in the field', async (_case, finish) => {
    const tool = mountTool();
    await searchFor(tool, first);
    await tool.get('[data-testid="aaguid-input"]').setValue(second);
    finish(answers.get(first)!);
    await flushPromises();
    expect(tool.find('[data-testid="aaguid-entry"]').exists()).toBe(false);
    expect(tool.find('[data-testid="aaguid-not-found"]').exists()).toBe(false);
    expect(tool.get('[data-testid="aaguid-search"]').attributes('disabled')).toBeUndefined();
  });

  it('shows the answer to the latest search when an older one arrives after it', async () => {
    const tool = mountTool();
    await searchFor(tool, first);
    await searchFor(tool, second);
    answers.get(second)!.resolve(model('New Key'));
    answers.get(first)!.resolve(model('Old Key'));
    await flushPromises();
    expect(tool.get('[data-testid="aaguid-model"]').text()).toContain('New Key');
  });
});
