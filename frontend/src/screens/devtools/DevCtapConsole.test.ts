import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, disposePinia, setActivePinia, type Pinia } from 'pinia';
import DevCtapConsole from './DevCtapConsole.vue';
import { createAppI18n } from '../../i18n';
import { useDeviceStore } from '../../stores/device';
import { useDevModeStore } from '../../stores/devMode';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../bridge.fake';
import type { CtapCommandResponse } from '../../api/ctap-console-types';
import { consoleAnswer } from '../../test-support/ctap-console-fixtures';

function answer(overrides: Partial<CtapCommandResponse> = {}): CtapCommandResponse {
  return consoleAnswer({
    responseHex: '00a1016b3c623e78',
    responseLen: 8,
    decodedCbor: { '01 (versions)': '<b>x' },
    packets: [
      { direction: 'tx', packetType: 'init', cid: 'ffffffff', cmd: 0x86, seq: null, payloadLen: 8, rawHex: 'ffffffff86' },
      { direction: 'rx', packetType: 'response_cont', cid: '10000001', cmd: null, seq: 0, payloadLen: 1, rawHex: '1000000100' },
    ],
    elapsedMs: 7,
    ...overrides,
  });
}

describe('the CTAP console screen', () => {
  let backEnd: FakeBackEnd;
  let pinia: Pinia;

  beforeEach(() => {
    window.localStorage.clear();
    backEnd = installFakeBackEnd();
    pinia = createPinia();
    setActivePinia(pinia);
  });
  afterEach(() => {
    disposePinia(pinia);
    restoreWebViewTransport();
    window.localStorage.clear();
  });

  const mountConsole = () => mount(DevCtapConsole, { global: { plugins: [pinia, createAppI18n('en')] } });

  it('without a key shows its notice and sends nothing', async () => {
    const screen = mountConsole();
    expect(screen.get('[data-testid="console-key-required"]').text()).toBe(
      'Please connect a security key to the USB port to execute commands.',
    );
    const send = screen.get('[data-testid="console-send"]');
    expect(send.attributes('disabled')).toBeDefined();
    await send.trigger('click');
    expect(backEnd.calls).toEqual([]);
  });

  it.each([
    ['cbor', { a: 1 }, '{\n  "a": 1\n}'],
    ['cbor', null, 'null'],
    ['hexdump', null, '00a1016b3c623e78'],
    ['packets', { a: 1 }, '00a1016b3c623e78'],
  ])('copies in the %s view with decoded CBOR %j what the view stands for', async (view, decodedCbor, copied) => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    useDevModeStore().currentResponse = answer({ decodedCbor });
    const screen = mountConsole();
    await screen.get(`[data-testid="console-view-${view}"]`).trigger('click');
    await screen.get('[data-testid="console-copy"]').trigger('click');
    expect(writeText).toHaveBeenCalledWith(copied);
  });

  it('sends the form, shows the decoded CBOR as text and the packets', async () => {
    useDeviceStore().isConnected = true;
    backEnd.handle('execute_ctap_command', () => answer());
    const screen = mountConsole();
    await screen.get('[data-testid="console-send"]').trigger('click');
    await flushPromises();
    expect(backEnd.calls[0]?.args).toEqual({
      request: { commandType: 'cbor', cmdCode: null, payloadHex: '04', timeoutMs: 15000 },
    });
    expect(screen.get('[data-testid="console-status"]').text()).toBe('0x00 CTAP2_OK (成功)');
    const cbor = screen.get('[data-testid="console-cbor"]');
    expect(cbor.text()).toContain('"01 (versions)": "<b>x"');
    expect(cbor.find('b').exists()).toBe(false);
    await screen.get('[data-testid="console-view-packets"]').trigger('click');
    expect(screen.get('[data-testid="console-view-packets"]').text()).toBe('HID Packets (2)');
    const packets = screen.findAll('[data-testid="console-packet"]').map((packet) => packet.text());
    expect(packets[0]).toContain('TX (Send) - init');
    expect(packets[0]).toContain('CID: ffffffff | CMD: 0x86');
    expect(packets[1]).toContain('SEQ: 0');
  });

  it('switches to the hex dump for an answer without CBOR', async () => {
    useDeviceStore().isConnected = true;
    backEnd.handle('execute_ctap_command', () => answer({ decodedCbor: null, statusName: null, responseHex: '4869' }));
    const screen = mountConsole();
    await screen.get('[data-testid="console-send"]').trigger('click');
    await flushPromises();
    expect(screen.get('[data-testid="console-hexdump"]').text()).toContain('00000000:  48 69');
    expect(screen.get('[data-testid="console-status"]').text()).toBe('SUCCESS');
  });

  it('shows a failure unchanged and loads a history row back into the form', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    useDeviceStore().isConnected = true;
    backEnd.handle('execute_ctap_command', () => {
      throw 'ペイロードの HEX デコードに失敗しました: OddLength';
    });
    const screen = mountConsole();
    await screen.get('[data-testid="console-type-raw"]').trigger('click');
    await screen.get('[data-testid="console-raw-code"]').setValue('0b');
    await screen.get('[data-testid="console-payload"]').setValue('123');
    await screen.get('[data-testid="console-send"]').trigger('click');
    await flushPromises();
    expect(screen.get('[data-testid="console-error"]').text()).toContain('ペイロードの HEX デコードに失敗しました: OddLength');
    expect(console.error).toHaveBeenCalledWith('CTAP command error:', 'ペイロードの HEX デコードに失敗しました: OddLength');

    await screen.get('[data-testid="console-type-cbor"]').trigger('click');
    await screen.get('[data-testid="console-payload"]').setValue('04');
    await screen.get('[data-testid="console-view-history"]').trigger('click');
    const row = screen.get('[data-testid="console-history-row"]');
    expect(row.text()).toContain('[RAW]');
    await row.trigger('click');
    expect((screen.get('[data-testid="console-payload"]').element as HTMLTextAreaElement).value).toBe('123');
    expect((screen.get('[data-testid="console-raw-code"]').element as HTMLInputElement).value).toBe('0b');
    expect((screen.get('[data-testid="console-preset"]').element as HTMLSelectElement).value).toBe('custom');
    expect(screen.find('[data-testid="console-history"]').exists()).toBe(true);
  });
});
