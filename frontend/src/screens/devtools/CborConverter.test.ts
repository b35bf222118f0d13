import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import CborConverter from './CborConverter.vue';
import { createAppI18n } from '../../i18n';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../bridge.fake';

describe('the CBOR converter', () => {
  let backEnd: FakeBackEnd;
  let answers: Map<string, (value: unknown) => void>;

  beforeEach(() => {
    backEnd = installFakeBackEnd();
    answers = new Map();
    backEnd.handle('dev_decode_cbor', (args) => new Promise((resolve) => answers.set(`${args.input}/${args.format}`, resolve)));
  });
  afterEach(() => restoreWebViewTransport());

  it('shows only the answer to the latest input, pretty-printed', async () => {
    const tool = mount(CborConverter, { global: { plugins: [createAppI18n('en')] } });
    await tool.get('[data-testid="cbor-decode-input"]').setValue(' 01 ');
    await tool.get('[data-testid="cbor-decode-input"]').setValue('a10102');
    await flushPromises();
    answers.get('a10102/hex')!({ '1': 2 });
    answers.get('01/hex')!(1);
    await flushPromises();
    expect(tool.get('[data-testid="cbor-output"]').text()).toBe('{\n  "1": 2\n}');
    expect(tool.get('[data-testid="cbor-byte-count"]').text()).toBe('(3 bytes)');
  });
});
