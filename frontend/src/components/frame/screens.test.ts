import { describe, expect, it } from 'vitest';
import DeviceDashboardView from '../../screens/DeviceDashboardView.vue';
import NoDeviceCard from '../../screens/NoDeviceCard.vue';
import ScreenLoading from '../../screens/ScreenLoading.vue';
import { screenFor, type KeyState } from './screens';
import { frameTabs } from './tabs';

const noKey: KeyState = { isLoading: false, isConnected: false, hasInfo: false, selectedDeviceId: null };
const loading: KeyState = { ...noKey, isLoading: true, isConnected: true, selectedDeviceId: 'k1' };
const shown: KeyState = { isLoading: false, isConnected: true, hasInfo: true, selectedDeviceId: 'k1' };
const refreshing: KeyState = { ...shown, isLoading: true };
const unplugged: KeyState = { ...noKey, hasInfo: true, selectedDeviceId: 'k1' };

describe('the key tab', () => {
  it.each([
    ['no key', noKey, NoDeviceCard, 'no-device'],
    ['information loading', loading, ScreenLoading, 'loading'],
    ['information shown', shown, DeviceDashboardView, 'dashboard:k1'],
    ['information refreshing', refreshing, DeviceDashboardView, 'dashboard:k1'],
    ['information of a key gone', unplugged, NoDeviceCard, 'no-device'],
  ])('with %s shows its screen', (_, state, component, key) => {
    const screen = screenFor('settings', state);
    expect(screen.component).toBe(component);
    expect(screen.key).toBe(key);
  });
});

describe('the other tabs', () => {
  it('each have their own screen', () => {
    const components = frameTabs.filter((tab) => tab.id !== 'settings').map((tab) => screenFor(tab.id, shown).component);
    expect(new Set(components).size).toBe(components.length);
  });

  it.each([
    ['playground', 'playground:k1'],
    ['inventory', 'inventory'],
    ['dev-console', 'dev-console'],
  ] as const)('%s is keyed %s', (tab, key) => {
    expect(screenFor(tab, shown).key).toBe(key);
  });
});
