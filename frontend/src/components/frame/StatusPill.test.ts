import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import type { Window as HappyDomWindow } from 'happy-dom';
import { createPinia, disposePinia, type Pinia } from 'pinia';
import StatusPill from './StatusPill.vue';
import { createAppI18n } from '../../i18n';
import { useDeviceStore } from '../../stores/device';
import type { DeviceStatus } from '../../api/device-status';
import { infoWith, statusWith } from '../../test-support/device-fixtures';

type Device = ReturnType<typeof useDeviceStore>;

function preferReducedMotion(preference: 'reduce' | 'no-preference'): void {
  (window as unknown as HappyDomWindow).happyDOM.settings.device.prefersReducedMotion = preference;
}

describe('StatusPill', () => {
  let pinia: Pinia;
  let wrapper: VueWrapper;
  let device: Device;

  beforeEach(() => {
    pinia = createPinia();
    wrapper = mount(StatusPill, { attachTo: document.body, global: { plugins: [pinia, createAppI18n('en')] } });
    device = useDeviceStore();
  });
  afterEach(() => {
    wrapper.unmount();
    disposePinia(pinia);
    preferReducedMotion('no-preference');
  });

  async function show(status: DeviceStatus, versions: readonly string[] | null = null): Promise<void> {
    device.isConnected = status.connected;
    device.devices = status.devices ?? [];
    device.selectedDeviceId = status.selectedDeviceId ?? null;
    device.deviceInfo = versions === null ? null : infoWith({ versions: [...versions] });
    await flushPromises();
  }

  const pulse = () => wrapper.find('[data-testid="status-pulse"]');

  async function settle(): Promise<void> {
    await pulse().trigger('animationend');
  }

  it('pulses when a key connects and rests once the pulse has run', async () => {
    expect(pulse().exists()).toBe(false);
    await show(statusWith(['a']));
    expect(pulse().exists()).toBe(true);
    await settle();
    expect(pulse().exists()).toBe(false);
    expect(wrapper.get('[data-testid="status-pill"]').attributes('data-connected')).toBe('true');
  });

  it.each([
    ['another key is selected', statusWith(['a', 'b'], 1), ['FIDO_2_1'], true],
    ['a second key connects', statusWith(['a', 'b']), ['FIDO_2_1'], true],
    ['the selected key reports another version', statusWith(['a']), ['FIDO_2_0'], true],
    ['the status repeats what is shown', statusWith(['a']), ['FIDO_2_1'], false],
    ['the key disconnects', statusWith([]), null, false],
  ] as const)('after it settled, pulses again only for a change: %s', async (_, status, versions, pulses) => {
    await show(statusWith(['a']), ['FIDO_2_1']);
    await settle();
    await show(status, versions);
    expect(pulse().exists()).toBe(pulses);
  });

  it('starts the cycles afresh when a change comes during a pulse', async () => {
    await show(statusWith(['a']));
    const first = pulse().element;
    await show(statusWith(['a', 'b'], 1));
    expect(pulse().element).not.toBe(first);
    // The replaced pulse is cancelled once it has left the page.
    first.dispatchEvent(new Event('animationcancel'));
    await flushPromises();
    expect(pulse().exists()).toBe(true);
  });

  it('does not pulse under reduced motion', async () => {
    preferReducedMotion('reduce');
    await show(statusWith(['a']), ['FIDO_2_1']);
    await show(statusWith(['a', 'b'], 1), ['FIDO_2_0']);
    expect(pulse().exists()).toBe(false);
    expect(wrapper.get('[data-testid="status-ctap-version"]').text()).toBe('CTAP 2.0');
  });
});
