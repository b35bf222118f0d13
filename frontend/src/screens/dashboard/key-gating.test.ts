import { describe, expect, it } from 'vitest';
import { keyGating } from './key-gating';
import { infoWith } from '../../test-support/device-fixtures';
import type { DeviceInfo } from '../../api/device-info';

const u2fKey = infoWith({
  protocol: 'u2f',
  supportsCtap2: false,
  versions: ['U2F_V2'],
  aaguid: '',
  hasPin: false,
  supportsBio: false,
  supportsCredMgmt: false,
  supportsAuthnrCfg: false,
  supportsSetMinPinLength: false,
  minPinLength: null,
});

function enabledActions(info: DeviceInfo, u2fOnly = false): string[] {
  return keyGating(info, u2fOnly)
    .actions.filter((action) => !action.disabled)
    .map((action) => action.id);
}

describe('dashboard gating', () => {
  const cases: { name: string; info: DeviceInfo; u2fOnly?: boolean; enabled: string[] }[] = [
    { name: 'a CTAP 2.1 key with every feature but fingerprints', info: infoWith(), enabled: ['pin', 'passkeys', 'options', 'reset'] },
    { name: 'a key with a fingerprint sensor', info: infoWith({ supportsBio: true }), enabled: ['pin', 'passkeys', 'fingerprints', 'options', 'reset'] },
    { name: 'a key without credential management', info: infoWith({ supportsCredMgmt: false }), enabled: ['pin', 'options', 'reset'] },
    {
      name: 'a key without authenticatorConfig but with setMinPINLength',
      info: infoWith({ supportsAuthnrCfg: false }),
      enabled: ['pin', 'passkeys', 'options', 'reset'],
    },
    {
      name: 'a key with neither authenticatorConfig nor setMinPINLength',
      info: infoWith({ supportsAuthnrCfg: false, supportsSetMinPinLength: false }),
      enabled: ['pin', 'passkeys', 'reset'],
    },
    { name: 'a U2F-only key', info: u2fKey, u2fOnly: true, enabled: [] },
    {
      name: 'a U2F-only key whose information claims CTAP2 features',
      info: infoWith({ protocol: 'u2f', supportsBio: true }),
      u2fOnly: true,
      enabled: [],
    },
  ];
  it.each(cases)('$name', ({ info, u2fOnly, enabled }) => {
    expect(enabledActions(info, u2fOnly)).toEqual(enabled);
    const gating = keyGating(info, u2fOnly ?? false);
    expect(gating.passkeyCardOpens).toBe(enabled.includes('passkeys'));
    expect(gating.bioCardOpens).toBe(enabled.includes('fingerprints'));
    expect([gating.pinCardOpens, gating.healthCheckEnabled, gating.showMetadata]).toEqual(Array(3).fill(!u2fOnly));
  });

  it('offers the setup banner and PIN-required badges for a CTAP2 key without a PIN, never for a U2F-only key', () => {
    const noPin = keyGating(infoWith({ hasPin: false }), false);
    expect(noPin.showSetupBanner).toBe(true);
    expect(noPin.actions.find((action) => action.id === 'pin')?.label).toBe('dashboard.actions.pinSet');
    expect(noPin.actions.find((action) => action.id === 'passkeys')?.badge).toBe('dashboard.actions.pinRequiredBadge');
    const withPin = keyGating(infoWith(), false);
    expect(withPin.showSetupBanner).toBe(false);
    expect(withPin.actions.find((action) => action.id === 'pin')?.label).toBe('dashboard.actions.pinChange');
    expect(withPin.actions.find((action) => action.id === 'passkeys')?.badge).toBeNull();
    expect(keyGating(u2fKey, true).showSetupBanner).toBe(false);
  });

  it('labels the U2F-only key: its badge and description on the PIN action, the reset tooltip', () => {
    const actions = keyGating(u2fKey, true).actions;
    expect(actions.find((action) => action.id === 'pin')).toMatchObject({ badge: 'dashboard.u2fNotice.badge', description: 'dashboard.u2fUnsupported.pin' });
    expect(actions.find((action) => action.id === 'reset')?.tooltip).toBe('dashboard.u2fUnsupported.reset');
    expect(actions.find((action) => action.id === 'fingerprints')?.badge).toBe('dashboard.bioCard.unsupported');
  });

  const policies: { name: string; info: Partial<DeviceInfo>; line: boolean; length: boolean }[] = [
    { name: 'minimum 4 alone: a line without the length', info: { minPinLength: 4 }, line: true, length: false },
    { name: 'minimum 6: the length', info: { minPinLength: 6 }, line: true, length: true },
    { name: 'no minimum reported', info: { minPinLength: null }, line: false, length: false },
    { name: 'minimum 0', info: { minPinLength: 0 }, line: false, length: false },
    { name: 'a forced change', info: { minPinLength: null, forcePinChange: true }, line: true, length: false },
    { name: 'always UV', info: { minPinLength: 0, alwaysUv: true }, line: true, length: false },
  ];
  it.each(policies)('PIN policy: $name', ({ info, line, length }) => {
    const gating = keyGating(infoWith(info), false);
    expect([gating.showPinPolicy, gating.showMinPinLength]).toEqual([line, length]);
  });
});
