import { afterEach, describe, expect, it, vi } from 'vitest';
import { mount } from '@vue/test-utils';
import { defineComponent, ref } from 'vue';
import { createAppI18n } from '../../../i18n';
import PinInput from './PinInput.vue';

afterEach(() => {
  document.body.innerHTML = '';
});

// The field inside a form, as the dialogs use it.
function mountInForm(onSubmit: () => void) {
  const owner = defineComponent({
    components: { PinInput },
    setup: () => ({ pin: ref('1234'), onSubmit }),
    template: `<form @submit.prevent="onSubmit">
      <PinInput ref="field" v-model="pin" placeholder="PIN" required minlength="4" maxlength="63" autocomplete="new-password" class="wide" data-testid="inner" />
    </form>`,
  });
  return mount(owner, { attachTo: document.body, global: { plugins: [createAppI18n('en')] } });
}

describe('PinInput', () => {
  it('masks the PIN until its toggle shows it, saying which way it goes, and never submits', async () => {
    const submitted = vi.fn();
    const wrapper = mountInForm(submitted);
    const input = wrapper.get('input');
    const toggle = wrapper.get('[data-testid="pin-visibility-toggle"]');
    const seen = () => [input.attributes('type'), toggle.attributes('aria-label'), toggle.attributes('aria-pressed')];
    expect(seen()).toEqual(['password', 'Show PIN', 'false']);
    await toggle.trigger('click');
    expect(seen()).toEqual(['text', 'Hide PIN', 'true']);
    await toggle.trigger('click');
    expect(seen()).toEqual(['password', 'Show PIN', 'false']);
    expect(toggle.attributes('type')).toBe('button');
    expect(submitted).not.toHaveBeenCalled();
  });

  it('puts what its owner sets on the text field, not on its frame', () => {
    const wrapper = mountInForm(() => {});
    const input = wrapper.get('input');
    expect(input.attributes()).toMatchObject({
      placeholder: 'PIN',
      required: '',
      minlength: '4',
      maxlength: '63',
      autocomplete: 'new-password',
      'data-testid': 'inner',
    });
    expect(input.classes()).toContain('wide');
    expect(wrapper.find('div[data-testid="inner"], div.wide').exists()).toBe(false);
  });

  it('binds its text both ways and takes the focus when asked', async () => {
    const wrapper = mountInForm(() => {});
    const input = wrapper.get('input');
    expect((input.element as HTMLInputElement).value).toBe('1234');
    await input.setValue('5678');
    expect((wrapper.vm as unknown as { pin: string }).pin).toBe('5678');
    (wrapper.vm.$refs.field as { focus(): void }).focus();
    expect(document.activeElement).toBe(input.element);
  });
});
