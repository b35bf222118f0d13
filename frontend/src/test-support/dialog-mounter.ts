// Mounts one dialog or screen at a time into the document, in a language of
// its own, and takes it away again with the store harness under it.
import { mount, type VueWrapper } from '@vue/test-utils';
import type { Component } from 'vue';
import { createAppI18n, type Language } from '../i18n';

export function dialogMounter(endHarness: () => void) {
  let wrapper: VueWrapper | null = null;

  return {
    mount(component: Component, props: Record<string, unknown> = { isOpen: true }, language: Language = 'en') {
      wrapper = mount(component, { props, attachTo: document.body, global: { plugins: [createAppI18n(language)] } });
      return wrapper;
    },
    end() {
      wrapper?.unmount();
      document.body.innerHTML = '';
      endHarness();
    },
  };
}
