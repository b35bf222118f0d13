import { afterEach, describe, expect, it } from 'vitest';
import { defineComponent, h, ref } from 'vue';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { useDialogKeyboard } from './dialog-keyboard';

// A dialog drawn while `open`, with a button and a field, that counts its
// Escapes; `field` makes the field take the focus on opening.
const TestDialog = defineComponent({
  props: { open: { type: Boolean, required: true }, name: { type: String, required: true }, field: Boolean },
  emits: ['escape'],
  setup(props, { emit }) {
    const panel = ref<HTMLElement | null>(null);
    const field = () => (props.field ? panel.value?.querySelector('input') : null);
    useDialogKeyboard(() => props.open, panel, () => emit('escape'), field);
    return () =>
      props.open
        ? h('div', { ref: panel, id: `${props.name}-panel`, tabindex: -1 }, [
            h('button', { id: `${props.name}-button` }),
            h('input', { id: `${props.name}-field` }),
          ])
        : null;
  },
});

let wrappers: VueWrapper[] = [];
afterEach(() => {
  wrappers.forEach((wrapper) => wrapper.unmount());
  wrappers = [];
  document.body.innerHTML = '';
});

function dialog(name: string, field = false) {
  const wrapper = mount(TestDialog, { props: { open: false, name, field }, attachTo: document.body });
  wrappers.push(wrapper);
  return wrapper;
}

async function setOpen(wrapper: VueWrapper, open: boolean) {
  await wrapper.setProps({ open });
  await flushPromises();
}

const press = (key: string) => document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
const focused = () => document.activeElement?.id;

describe('keyboard of dialogs', () => {
  it('gives Escape to the dialog in front only, and focus back where it was', async () => {
    const opener = Object.assign(document.createElement('button'), { id: 'opener' });
    document.body.append(opener);
    opener.focus();
    const behind = dialog('behind');
    const front = dialog('front', true);
    await setOpen(behind, true);
    expect(focused()).toBe('behind-panel');
    (document.getElementById('behind-button') as HTMLElement).focus();
    await setOpen(front, true);
    expect(focused()).toBe('front-field');

    press('Escape');
    expect([behind.emitted('escape'), front.emitted('escape')]).toEqual([undefined, [[]]]);
    await setOpen(front, false);
    expect(focused()).toBe('behind-button');
    press('Escape');
    expect(behind.emitted('escape')).toEqual([[]]);
    await setOpen(behind, false);
    expect(focused()).toBe('opener');
  });

  it('keeps Tab inside the dialog in front and brings stray focus back to it', async () => {
    const outside = Object.assign(document.createElement('button'), { id: 'outside' });
    document.body.append(outside);
    const behind = dialog('behind');
    const front = dialog('front', true);
    await setOpen(behind, true);
    await setOpen(front, true);
    press('Tab');
    expect(focused()).toBe('front-button');
    outside.focus();
    expect(focused()).toBe('front-panel');
    (document.getElementById('behind-button') as HTMLElement).focus();
    expect(focused()).toBe('front-panel');
  });

  it('leaves Escape to whatever took it first, and to nobody once closed', async () => {
    const taken = dialog('taken');
    await setOpen(taken, true);
    const takeEscape = (event: KeyboardEvent) => event.preventDefault();
    window.addEventListener('keydown', takeEscape, true);
    press('Escape');
    window.removeEventListener('keydown', takeEscape, true);
    await setOpen(taken, false);
    press('Escape');
    expect(taken.emitted('escape')).toBeUndefined();
  });
});
