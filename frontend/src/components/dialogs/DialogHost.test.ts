import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import { infoWith, statusWith } from '../../test-support/device-fixtures';
import type { TabId } from '../frame/tabs';

// Which dialogs' code has arrived is kept for the page's life, so each test
// starts from fresh modules, as a new page does, and takes everything the
// host reaches from them.
async function freshPage() {
  vi.resetModules();
  const [host, loaders, preload, i18n, frameDialogs, bridge, tooltip] = await Promise.all([
    import('./DialogHost.vue'),
    import('./dialog-loaders'),
    import('../../startup/preload-later-chunks'),
    import('../../i18n'),
    import('../../stores/frameDialogs'),
    import('../../bridge.fake'),
    import('../../tooltip/directive'),
  ]);
  return { DialogHost: host.default, ...loaders, ...preload, ...i18n, ...frameDialogs, ...bridge, ...tooltip };
}

type Page = Awaited<ReturnType<typeof freshPage>>;

describe('the dialog host', () => {
  let page: Page;
  let pinia: Pinia;
  let wrapper: VueWrapper | undefined;

  beforeEach(async () => {
    page = await freshPage();
    page
      .installFakeBackEnd()
      .handle('get_device_status', () => statusWith([]))
      .handle('get_device_info', () => infoWith())
      .handle('get_registered_keys', () => [])
      .handle('get_ledger_template', () => ({ version: 0, fields: [] }))
      .handle('get_mds_status', () => ({ available: true }))
      .handle('write_frontend_log', () => null)
      .handle('plugin:app|name', () => 'Zevrin Ostrel')
      .handle('plugin:app|version', () => '1.0.0');
    pinia = createPinia();
    setActivePinia(pinia);
  });

  afterEach(() => {
    wrapper?.unmount();
    wrapper = undefined;
    disposePinia(pinia);
    page.restoreWebViewTransport();
    document.body.innerHTML = '';
  });

  function mountHost(pendingTab: TabId | null = null): VueWrapper {
    wrapper = mount(page.DialogHost, {
      props: { pendingTab },
      attachTo: document.body,
      global: { plugins: [pinia, page.createAppI18n('en')], directives: { tooltip: page.vTooltip } },
    });
    return wrapper;
  }

  async function settle(): Promise<void> {
    await flushPromises();
    await vi.dynamicImportSettled();
    await flushPromises();
  }

  const drawnDialogs = () => wrapper!.findAllComponents({ name: 'AsyncComponentWrapper' });

  it('asks for no dialog code while the page starts', async () => {
    mountHost();
    await settle();
    expect(drawnDialogs()).toHaveLength(0);
    for (const id of Object.keys(page.dialogLoaders) as (keyof typeof page.dialogLoaders)[]) {
      expect(page.dialogCodeArrived(id)).toBe(false);
    }
  });

  it('draws a dialog opened before its code is in, and keeps it drawn once closed', async () => {
    mountHost();
    const dialogs = page.useFrameDialogsStore();
    dialogs.open('about');
    await settle();
    expect(drawnDialogs()).toHaveLength(1);
    expect(wrapper!.find('[data-testid="about-version"]').text()).toBe('1.0.0');
    dialogs.close('about');
    await settle();
    expect(drawnDialogs()).toHaveLength(1);
    expect(wrapper!.find('[data-testid="about-version"]').exists()).toBe(false);
    expect(page.dialogCodeArrived('about')).toBe(true);
  });

  // Evaluates every dialog's code, which takes a few seconds on a loaded runner.
  it("after the page's preload has every one of its dialogs drawn closed, each through the shared list", { timeout: 30_000 }, async () => {
    const hostDialogs = page.laterChunks.filter((chunk) => Object.values<unknown>(page.dialogLoaders).includes(chunk.load));
    await page.preloadLaterChunks(hostDialogs, Promise.resolve());
    mountHost();
    await settle();

    // As many dialogs as the list has: none loaded some other way.
    expect(drawnDialogs()).toHaveLength(Object.keys(page.dialogLoaders).length);
    for (const load of Object.values(page.dialogLoaders)) {
      const { default: dialog } = await load();
      expect(wrapper!.findComponent(dialog).exists()).toBe(true);
    }
    // Drawn closed: nothing of any dialog is on the page.
    expect(document.body.querySelector('[role="dialog"]')).toBeNull();
  });

  it('draws the leave confirmation of the bulk setup when a tab is asked for', async () => {
    mountHost('docs');
    await settle();
    expect(drawnDialogs()).toHaveLength(1);
    expect(wrapper!.find('[data-testid="kitting-leave-dialog"]').exists()).toBe(true);
  });
});
