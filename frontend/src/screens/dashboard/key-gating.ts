// What the dashboard offers for a key: which cards open their dialog, which
// actions are enabled, and the labels that follow the key's state. A U2F-only
// key offers none of the CTAP2 features.
import type { DeviceInfo } from '../../api/device-info';
import type { KeyDialogId } from '../../stores/frameDialogs';

export interface KeyAction {
  id: 'pin' | 'passkeys' | 'fingerprints' | 'options' | 'reset';
  dialog: KeyDialogId;
  label: string;
  // A catalogue key, or null for no badge.
  badge: string | null;
  description: string | null;
  disabled: boolean;
  // Shown while the action is disabled.
  tooltip: string | null;
}

export interface KeyGating {
  showSetupBanner: boolean;
  showMetadata: boolean;
  pinCardOpens: boolean;
  bioCardOpens: boolean;
  passkeyCardOpens: boolean;
  healthCheckEnabled: boolean;
  // minPinLength above 4, forcePinChange or alwaysUv: the PIN card's policy line.
  showPinPolicy: boolean;
  showMinPinLength: boolean;
  actions: KeyAction[];
}

export function keyGating(info: DeviceInfo, u2fOnly: boolean): KeyGating {
  const passkeysOffered = info.supportsCredMgmt && !u2fOnly;
  const bioOffered = info.supportsBio && !u2fOnly;
  const optionsOffered = (info.supportsAuthnrCfg || info.supportsSetMinPinLength) && !u2fOnly;
  const minPinLength = info.minPinLength ?? 0;
  return {
    showSetupBanner: !u2fOnly && !info.hasPin,
    showMetadata: !u2fOnly,
    pinCardOpens: !u2fOnly,
    bioCardOpens: bioOffered,
    passkeyCardOpens: passkeysOffered,
    healthCheckEnabled: !u2fOnly,
    showPinPolicy: minPinLength !== 0 || info.forcePinChange === true || info.alwaysUv === true,
    showMinPinLength: minPinLength > 4,
    actions: [
      {
        id: 'pin',
        dialog: 'pin',
        label: info.hasPin ? 'dashboard.actions.pinChange' : 'dashboard.actions.pinSet',
        badge: u2fOnly ? 'dashboard.u2fNotice.badge' : null,
        description: u2fOnly ? 'dashboard.u2fUnsupported.pin' : 'dashboard.actions.pinDesc',
        disabled: u2fOnly,
        tooltip: null,
      },
      {
        id: 'passkeys',
        dialog: 'passkeys',
        label: 'dashboard.actions.passkeyManage',
        badge: info.hasPin ? null : 'dashboard.actions.pinRequiredBadge',
        description: 'dashboard.actions.passkeyDesc',
        disabled: !passkeysOffered,
        tooltip: null,
      },
      {
        id: 'fingerprints',
        dialog: 'fingerprints',
        label: 'dashboard.actions.bioManage',
        badge: info.supportsBio ? null : 'dashboard.bioCard.unsupported',
        description: 'dashboard.actions.bioDesc',
        disabled: !bioOffered,
        tooltip: null,
      },
      {
        id: 'options',
        dialog: 'options',
        label: 'dashboard.actions.authnrConfig',
        badge: null,
        description: 'dashboard.actions.authnrConfigDesc',
        disabled: !optionsOffered,
        tooltip: null,
      },
      {
        id: 'reset',
        dialog: 'reset',
        label: 'dashboard.actions.factoryReset',
        badge: null,
        description: null,
        disabled: u2fOnly,
        tooltip: u2fOnly ? 'dashboard.u2fUnsupported.reset' : null,
      },
    ],
  };
}
