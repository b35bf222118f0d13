import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { createAppI18n } from '../../../i18n';
import { deferredCatalogues } from '../../../i18n/deferred-catalogues';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../../../bridge.fake';
import CertificateModal from './CertificateModal.vue';
import type { CertificateTexts } from './certificate-texts';

// The web view's canvas is not there in tests: the drawing answers fixed bytes.
vi.mock('./certificate-drawing', () => ({
  renderCertificate: vi.fn(async () => ({ jpeg: Uint8Array.of(0xff, 0xd8, 0xff, 0xd9), width: 2339, height: 1654 })),
}));

const texts = (deferredCatalogues.en.learning as unknown as { certificate: CertificateTexts }).certificate;
let backEnd: FakeBackEnd;
let wrapper: VueWrapper;

function show(completedAt: string | null = '2026-03-04T10:00:00.000Z') {
  wrapper = mount(CertificateModal, {
    props: { isOpen: true, text: texts, completedAt },
    attachTo: document.body,
    global: { plugins: [createAppI18n('en')] },
  });
}

async function submit(name: string) {
  const input = document.querySelector<HTMLInputElement>('[data-testid="certificate-name"]')!;
  input.value = name;
  input.dispatchEvent(new Event('input'));
  document.querySelector('form')!.dispatchEvent(new Event('submit'));
  await flushPromises();
}

const alertText = () => document.querySelector('[data-testid="certificate-alert"]')?.textContent ?? '';
const commandNames = () => backEnd.calls.map((call) => call.cmd);

describe('the certificate dialog', () => {
  beforeEach(() => {
    backEnd = installFakeBackEnd();
  });
  afterEach(() => {
    wrapper.unmount();
    document.body.innerHTML = '';
    restoreWebViewTransport();
  });

  it('asks for a name before anything else', async () => {
    show();
    await submit('   ');
    expect(alertText()).toContain('Enter a name.');
    expect(commandNames()).toEqual([]);
  });

  it('proposes a file named after the completion day and saves the PDF there', async () => {
    backEnd.handle('plugin:dialog|save', () => '/tmp/out.pdf').handle('save_binary_file', () => null);
    show();
    await submit('  Ann Lee ');
    const [dialog, save] = backEnd.calls;
    expect(dialog!.args).toEqual({ title: 'Save the certificate', defaultPath: 'certificate-2026-03-04.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] });
    expect(save!.cmd).toBe('save_binary_file');
    expect(save!.args.filePath).toBe('/tmp/out.pdf');
    const pdf = atob(save!.args.dataBase64 as string);
    expect(pdf.startsWith('%PDF-1.4\n')).toBe(true);
    expect(pdf).toContain(`/Author <FEFF0041006E006E0020004C00650065>`);
    expect(alertText()).toContain('The certificate has been saved.');
  });

  it('does nothing when the save dialog is cancelled', async () => {
    backEnd.handle('plugin:dialog|save', () => null);
    show();
    await submit('Ann');
    expect(commandNames()).toEqual(['plugin:dialog|save']);
    expect(alertText()).toBe('');
  });

  it.each([
    ['the save dialog fails', 'plugin:dialog|save', '[Certificate] The save dialog failed:'],
    ['the file cannot be written', 'save_binary_file', '[Certificate] Failed to create the certificate:'],
  ])('logs and shows the failure when %s', async (_, failing, logLine) => {
    backEnd.handle('plugin:dialog|save', () => '/tmp/out.pdf').handle('save_binary_file', () => null);
    backEnd.handle(failing, () => {
      throw 'broken';
    });
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    show();
    await submit('Ann');
    expect(consoleError).toHaveBeenCalledWith(logLine, expect.anything());
    expect(alertText()).toContain('The certificate could not be created. Please try again.');
    expect(document.querySelector<HTMLButtonElement>('[data-testid="certificate-save"]')!.disabled).toBe(false);
  });
});
