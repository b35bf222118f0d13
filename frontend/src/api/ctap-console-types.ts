// The raw CTAP console's records as the back end sends and takes them.

export type CtapCommandType = 'cbor' | 'msg' | 'wink' | 'ping' | 'init' | 'raw';

export interface CtapCommandRequest {
  commandType: string;
  cmdCode: number | null;
  payloadHex: string;
  timeoutMs: number | null;
}

export interface HidPacket {
  direction: 'tx' | 'rx';
  packetType: string;
  cid: string;
  cmd: number | null;
  seq: number | null;
  payloadLen: number | null;
  rawHex: string;
}

export interface CtapCommandResponse {
  success: boolean;
  commandType: string;
  cmdCode: number;
  cid: string;
  statusCode: number | null;
  statusName: string | null;
  responseHex: string;
  responseLen: number;
  decodedCbor: unknown;
  packets: HidPacket[];
  elapsedMs: number;
  errorMessage: string | null;
}

export interface CtapKeepaliveEvent {
  status: number;
  message: string;
}
