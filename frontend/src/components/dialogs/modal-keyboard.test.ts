import { afterEach, describe, expect, it } from 'vitest';
import { defineComponent, h, nextTick, ref } from 'vue';
import { mount, type VueWrapper } from '@vue/test-utils';
import { useModalKeyboard } from './modal-keyboard';

// A dialog drawn while `open`, with a button and a field, that counts its Escapes.
const TestDialog = defineComponent({
  props: { open: { type: Boolean, required: true }, name: { type: String, required: true } },
  emits: ['escape'],
  setup(props, { emit }) {
    const container = ref<HTMLElement | null>(null);
    useModalKeyboard({ open: () => props.open, container, onEscape: () => emit('escape') });
    return () =>
      props.open
        ? h('div', { ref: container }, [h('button', { id: `${props.name}-button` }), h('input', { id: `${props.name}-field` })])
        : null;
  },
});

let wrappers: VueWrapper[] = [];
afterEach(() => {
  wrappers.forEach((wrapper) => wrapper.unmount());
  wrappers = [];
  document.body.innerHTML = '';
});

function dialog(name: string) {
  const wrapper = mount(TestDialog, { props: { open: false, name }, attachTo: document.body });
  wrappers.push(wrapper);
  return wrapper;
}

const press = (key: string) => document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
const focused = () => document.activeElement?.id;

describe('keyboard of the key dialogs', () => {
  it('gives Escape to the dialog in front only, and focus back where it was', async () => {
    const opener = document.createElement('button');
    opener.id = 'opener';
    document.body.append(opener);
    opener.focus();
    const behind = dialog('behind');
    const front = dialog('front');
    await behind.setProps({ open: true });
    await nextTick();
    expect(focused()).toBe('behind-field');
    await front.setProps({ open: true });
    await nextTick();
    expect(focused()).toBe('front-field');

    press('Escape');
    expect([behind.emitted('escape'), front.emitted('escape')]).toEqual([undefined, [[]]]);
    await front.setProps({ open: false });
    expect(focused()).toBe('behind-field');
    press('Escape');
    expect(behind.emitted('escape')).toEqual([[]]);
    await behind.setProps({ open: false });
    expect(focused()).toBe('opener');
  });

  it('keeps Tab inside the dialog in front', async () => {
    const front = dialog('front');
    await front.setProps({ open: true });
    await nextTick();
    expect(focused()).toBe('front-field');
    press('Tab');
    expect(focused()).toBe('front-button');
  });

  it('takes no Escape for a dialog that was closed', async () => {
    const closed = dialog('closed');
    await closed.setProps({ open: true });
    await closed.setProps({ open: false });
    press('Escape');
    expect(closed.emitted('escape')).toBeUndefined();
  });
});
