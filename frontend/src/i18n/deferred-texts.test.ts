import { afterEach, describe, expect, it, vi } from 'vitest';

describe('the deferred texts', () => {
  afterEach(() => {
    vi.doUnmock('./deferred-catalogues');
    vi.resetModules();
  });

  it('are asked for again after a failed fetch, so a dialog opened later still gets them', async () => {
    vi.resetModules();
    let reachable = false;
    vi.doMock('./deferred-catalogues', async (importOriginal) => {
      if (!reachable) throw new Error('chunk fetch failed');
      return importOriginal();
    });
    const { createAppI18n, loadDeferredTexts } = await import('./index');
    const i18n = createAppI18n('en');

    await expect(loadDeferredTexts()).rejects.toThrow();
    reachable = true;
    await expect(loadDeferredTexts()).resolves.toBeUndefined();
    expect(i18n.global.t('pinModal.titleChange')).toBe('Change PIN');
  });
});
