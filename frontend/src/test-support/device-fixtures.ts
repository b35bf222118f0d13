// Status records and key information as the back end answers them, for tests.
import type { DeviceStatus } from '../api/device-status';
import type { DeviceInfo } from '../api/device-info';

export function statusWith(ids: string[], selectedIndex = 0): DeviceStatus {
  const devices = ids.map((id, index) => ({ id, productName: `Key ${id}`, vid: 0x1050, pid: 0x0407 + index }));
  return {
    connected: devices.length > 0,
    deviceCount: devices.length,
    productName: devices[selectedIndex]?.productName ?? null,
    devices,
    selectedDeviceId: devices[selectedIndex]?.id ?? null,
    serviceUnavailable: false,
  };
}

export function infoWith(overrides: Partial<DeviceInfo> = {}): DeviceInfo {
  return {
    connected: true,
    productName: 'Test Key',
    vid: 0x1050,
    pid: 0x0407,
    protocol: 'ctap2',
    supportsCtap2: true,
    supportsU2f: true,
    u2fVersion: null,
    ctaphidProtocolVersion: null,
    deviceVersion: null,
    capabilityFlags: null,
    versions: ['U2F_V2', 'FIDO_2_0', 'FIDO_2_1'],
    aaguid: 'cb69481e-8ff7-4039-93ec-0a2729a154a8',
    hasPin: true,
    pinRetries: 8,
    uvRetries: null,
    supportsBio: false,
    supportsCredMgmt: true,
    supportsResidentKey: true,
    supportsUserPresence: true,
    supportsUserVerification: false,
    maxMsgSize: 1200,
    extensions: ['credProtect', 'hmac-secret'],
    minPinLength: 4,
    forcePinChange: false,
    alwaysUv: false,
    supportsAuthnrCfg: true,
    supportsSetMinPinLength: true,
    mds: null,
    ...overrides,
  };
}

export const unbuiltCommandText = 'この操作はまだ実装されていません。';
