// The identity card's facts about the key, each a label and a value, in the
// order they are shown.
import type { DeviceInfo } from '../../api/device-info';

export interface KeyFact {
  label: string;
  value: string;
  emphasised?: boolean;
  // Ids and versions are drawn in a fixed-width face.
  code?: boolean;
}

// "0x" and at least four upper-case hexadecimal digits: 42 is 0x002A.
export function usbIdText(id: number): string {
  return `0x${id.toString(16).toUpperCase().padStart(4, '0')}`;
}

export function keyFacts(info: DeviceInfo, displayName: string, primaryCtapVersion: string): KeyFact[] {
  const facts: KeyFact[] = [];
  if (primaryCtapVersion !== '') facts.push({ label: 'dashboard.ctapVersion', value: primaryCtapVersion, emphasised: true });
  if (displayName !== info.productName) facts.push({ label: 'mds.usbName', value: info.productName });
  facts.push({ label: 'dashboard.vid', value: usbIdText(info.vid), code: true });
  facts.push({ label: 'dashboard.pid', value: usbIdText(info.pid), code: true });
  if (info.aaguid !== '') facts.push({ label: 'dashboard.aaguid', value: info.aaguid, code: true });
  if (info.u2fVersion) facts.push({ label: 'dashboard.u2fVersion', value: info.u2fVersion });
  if (info.deviceVersion) facts.push({ label: 'dashboard.firmwareVersion', value: info.deviceVersion });
  if (info.ctaphidProtocolVersion !== null) facts.push({ label: 'dashboard.ctaphidVersion', value: String(info.ctaphidProtocolVersion) });
  return facts;
}
