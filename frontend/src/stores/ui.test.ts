import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { useUiStore } from './ui';
import { storedKeys } from '../test-support/stored-literals';

describe('ui store', () => {
  beforeEach(() => {
    window.localStorage.clear();
    setActivePinia(createPinia());
  });
  afterEach(() => {
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  const stored: [string | null, boolean][] = [
    ['true', true],
    ['false', false],
    ['1', false],
    [null, false],
  ];
  it.each(stored)('starts collapsed from the stored value %j: %s', (value, expected) => {
    if (value !== null) window.localStorage.setItem(storedKeys.sidebarCollapsed, value);
    expect(useUiStore().isSidebarCollapsed).toBe(expected);
  });

  it('stores each change', () => {
    const ui = useUiStore();
    ui.toggleSidebar();
    expect(ui.isSidebarCollapsed).toBe(true);
    expect(window.localStorage.getItem(storedKeys.sidebarCollapsed)).toBe('true');
    ui.setSidebarCollapsed(false);
    expect(window.localStorage.getItem(storedKeys.sidebarCollapsed)).toBe('false');
  });

  it('still changes when the storage refuses the write', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    });
    const ui = useUiStore();
    ui.toggleSidebar();
    expect(ui.isSidebarCollapsed).toBe(true);
  });
});
