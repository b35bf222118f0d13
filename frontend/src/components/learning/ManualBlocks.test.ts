import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import ManualBlocks from './ManualBlocks.vue';
import { createAppI18n } from '../../i18n';
import type { ContentBlock, FidoStructureBlock, SecretFlowBlock, SecretFlowLane } from './content-blocks';

function draw(blocks: unknown[], language: 'ja' | 'en' = 'en') {
  return mount(ManualBlocks, { props: { blocks: blocks as ContentBlock[] }, global: { plugins: [createAppI18n(language)] } });
}

const structure: FidoStructureBlock = {
  type: 'fidoStructure',
  serverTitle: 'Server',
  serverDesc: 'Keeps the public key',
  webauthnTitle: 'WebAuthn',
  webauthnScope: 'server and browser',
  webauthnDesc: 'Web API',
  clientTitle: 'Browser',
  clientDesc: 'Relays',
  ctapTitle: 'CTAP',
  ctapScope: 'browser and key',
  ctapDesc: 'USB protocol',
  authenticatorTitle: 'Security key',
  authenticatorDesc: 'Signs',
};

function lane(overrides: Partial<SecretFlowLane>): SecretFlowLane {
  return {
    title: 'Lane',
    deviceIcon: 'securityKey',
    deviceTitle: 'Key',
    device: [{ text: 'Private key', kind: 'local', step: 1 }],
    browser: [{ text: 'Challenge', kind: 'safe' }],
    server: [{ text: 'Public key', kind: 'safe', step: 4 }],
    toBrowser: [{ text: 'Signature', dir: 'left', kind: 'safe', step: 3 }],
    toServer: [{ text: 'Signature', dir: 'right', kind: 'safe' }],
    summary: 'Nothing worth stealing travels',
    tone: 'safe',
    ...overrides,
  };
}

function secretFlow(lanes: SecretFlowLane[]): SecretFlowBlock {
  return {
    type: 'secretFlow',
    browserTitle: 'Browser',
    serverTitle: 'Server',
    legend: { safe: 'Useless if stolen', secret: 'Secret on the network', local: 'Secret at home' },
    lanes,
  };
}

describe('ManualBlocks', () => {
  it('draws each block kind in order and nothing for a type it does not know', () => {
    const wrapper = draw([
      { type: 'h', text: 'Heading' },
      { type: 'p', text: 'Paragraph' },
      { type: 'video', text: 'Unknown' },
      { type: 'list', items: ['a', 'b'] },
      { type: 'steps', items: ['first', 'second', 'third'] },
      { type: 'note', tone: 'warn', title: 'Careful', text: 'Mind this' },
    ]);
    const kinds = wrapper.findAll('[data-block]').map((block) => block.attributes('data-block'));
    expect(kinds).toEqual(['h', 'p', 'list', 'steps', 'note-warn']);
    expect(wrapper.text()).not.toContain('Unknown');
    expect(wrapper.findAll('[data-block="steps"] li').map((item) => item.text())).toEqual(['1first', '2second', '3third']);
  });

  it('puts a definition item\'s known device icons before its term and skips unknown ones', () => {
    const wrapper = draw([{ type: 'kv', items: [{ k: 'Synced', v: 'On phone and laptop', icons: ['smartphone', 'tablet', 'laptop'] }, { k: 'Plain', v: 'No icons' }] }]);
    const terms = wrapper.findAll('dt');
    expect(terms[0]!.findAll('[data-kv-icon]')).toHaveLength(2);
    expect(terms[1]!.findAll('[data-kv-icon]')).toHaveLength(0);
    expect(terms[0]!.text()).toBe('Synced');
  });

  it.each([
    ['en', undefined, 'FIDO2 の全体像と構成'],
    ['ja', undefined, 'FIDO2 の全体像と構成'],
    ['en', 'How FIDO2 fits together', 'How FIDO2 fits together'],
  ] as const)('titles a FIDO2 diagram in %s with title %s as %s', (language, title, shown) => {
    const wrapper = draw([{ ...structure, title }], language);
    expect(wrapper.get('[data-testid="fido-structure-title"]').text()).toBe(shown);
    expect(wrapper.find('[data-testid="fido-structure-band"]').exists()).toBe(false);
  });

  it('closes a FIDO2 diagram with its band when a label or a description is present', () => {
    expect(draw([{ ...structure, fido2Desc: 'Phishing resistant' }]).get('[data-testid="fido-structure-band"]').text()).toBe('Phishing resistant');
  });

  it.each([
    ['danger', 'danger'],
    ['safe', 'safe'],
    ['warn', 'safe'],
    ['', 'safe'],
  ])('draws a secret-flow lane of tone "%s" as %s', (tone, look) => {
    const wrapper = draw([secretFlow([lane({ tone })])]);
    expect(wrapper.get('[data-testid="secret-flow-summary"]').attributes('data-tone')).toBe(look);
  });

  it.each([
    ['left', 'left', ['left', 'left']],
    ['right', 'right', ['right', 'right']],
    ['up', 'none', []],
  ])('gives an arrow of direction "%s" the head %s', (dir, head, icons) => {
    const wrapper = draw([secretFlow([lane({ toServer: [{ text: 'Code', dir: dir as 'left', kind: 'secret' }] })])]);
    const arrow = wrapper.findAll('[data-testid="secret-flow-arrows"]')[1]!.get('[data-dir]');
    expect(arrow.attributes('data-dir')).toBe(head);
    expect(arrow.findAll('[data-arrow]').map((icon) => icon.attributes('data-arrow'))).toEqual(icons);
    expect(arrow.text()).toBe('Code');
  });

  it('lists the legend in the order secret, local, safe and numbers steps where given', () => {
    const wrapper = draw([secretFlow([lane({}), lane({ tone: 'danger' })])]);
    expect(wrapper.findAll('[data-testid="secret-flow-legend"] li').map((item) => item.attributes('data-kind'))).toEqual(['secret', 'local', 'safe']);
    expect(wrapper.findAll('[data-testid="secret-flow-lane"]')).toHaveLength(2);
    const firstLane = wrapper.findAll('[data-testid="secret-flow-lane"]')[0]!;
    expect(firstLane.findAll('[data-testid="secret-flow-step"]').map((badge) => badge.text())).toEqual(['1', '3', '4']);
    expect(wrapper.find('[data-testid="secret-flow-note"]').exists()).toBe(false);
  });
});
