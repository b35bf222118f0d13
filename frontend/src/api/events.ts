// The events the back end sends; a test compares these names with the back
// end's own declarations.
import { listen } from '../bridge';
import type { CtapKeepaliveEvent } from './ctap-console-types';
import type { DeviceStatus } from './device-status';
import type { BioEnrollProgress } from './fingerprint-types';
import type { ResetProgress } from './reset-types';

export const events = {
  deviceStatusChanged: 'device-status-changed',
  bioEnrollProgress: 'bio-enroll-progress',
  resetProgress: 'reset-progress',
  healthCheckProgress: 'health-check-progress',
  ctapKeepalive: 'ctap-keepalive',
  dragEnter: 'drag-enter',
  dragOver: 'drag-over',
  dragDrop: 'drag-drop',
  dragLeave: 'drag-leave',
} as const;

export type EventName = (typeof events)[keyof typeof events];

// Payloads the page reads; the others are read member by member where used.
interface KnownPayloads {
  [events.deviceStatusChanged]: DeviceStatus;
  [events.bioEnrollProgress]: BioEnrollProgress;
  [events.resetProgress]: ResetProgress;
  [events.ctapKeepalive]: CtapKeepaliveEvent;
}

export type EventPayload<Name extends EventName> = Name extends keyof KnownPayloads ? KnownPayloads[Name] : unknown;

export function onEvent<Name extends EventName>(
  name: Name,
  handler: (payload: EventPayload<Name>) => void,
): Promise<() => void> {
  return listen<EventPayload<Name>>(name, handler);
}
