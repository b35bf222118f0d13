// A console answer as the back end sends it, for the store's and the screen's tests.
import type { CtapCommandRequest, CtapCommandResponse } from '../api/ctap-console-types';

export const getInfoRequest: CtapCommandRequest = { commandType: 'cbor', cmdCode: null, payloadHex: '04', timeoutMs: 15000 };

export function consoleAnswer(overrides: Partial<CtapCommandResponse> = {}): CtapCommandResponse {
  return {
    success: true,
    commandType: 'cbor',
    cmdCode: 0x90,
    cid: '10000001',
    statusCode: 0,
    statusName: '0x00 CTAP2_OK (成功)',
    responseHex: '00a0',
    responseLen: 2,
    decodedCbor: {},
    packets: [],
    elapsedMs: 12,
    errorMessage: null,
    ...overrides,
  };
}
