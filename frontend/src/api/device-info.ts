// The key information that get_device_info answers: the device service's
// record of the selected key plus the metadata entry of its model.
import type { MdsLookupResult } from './mds-types';

export interface DeviceInfo {
  connected: boolean;
  productName: string;
  vid: number;
  pid: number;
  protocol: 'ctap2' | 'u2f';
  supportsCtap2: boolean;
  supportsU2f: boolean;
  u2fVersion: string | null;
  ctaphidProtocolVersion: number | null;
  deviceVersion: string | null;
  capabilityFlags: number | null;
  versions: string[];
  aaguid: string;
  hasPin: boolean;
  pinRetries: number | null;
  uvRetries: number | null;
  supportsBio: boolean;
  supportsCredMgmt: boolean;
  supportsResidentKey: boolean;
  supportsUserPresence: boolean;
  supportsUserVerification: boolean;
  maxMsgSize: number | null;
  extensions: string[];
  minPinLength: number | null;
  forcePinChange: boolean | null;
  alwaysUv: boolean | null;
  supportsAuthnrCfg: boolean;
  supportsSetMinPinLength: boolean;
  mds: MdsLookupResult | null;
}
