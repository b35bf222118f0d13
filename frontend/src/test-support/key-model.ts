// A key behind the fake back end, for dialog tests: the PIN, option and
// passkey commands change it as a key would, and the key information and
// retry counter read it back. Failures carry the statuses the back end puts
// in its texts, so the dialogs' error mapping sees what it sees in use.
import type { FakeBackEnd } from '../bridge.fake';
import type { DeviceInfo } from '../api/device-info';
import type { PasskeyEntry } from '../api/passkey-types';
import { infoWith } from './device-fixtures';

export interface KeyModel {
  pin: string | null;
  retries: number;
  minPinLength: number;
  forcePinChange: boolean;
  alwaysUv: boolean;
  passkeys: PasskeyEntry[];
  capacity: number;
}

export const wrongPinStatus = '0x31 CTAP2_ERR_PIN_INVALID';

export function keyModel(overrides: Partial<KeyModel> = {}): KeyModel {
  return { pin: null, retries: 8, minPinLength: 4, forcePinChange: false, alwaysUv: false, passkeys: [], capacity: 25, ...overrides };
}

export function passkeyWith(overrides: Partial<PasskeyEntry>): PasskeyEntry {
  return {
    credentialId: '0a0b',
    rpId: 'example.com',
    rpName: 'Example',
    userName: 'alice',
    userDisplayName: 'Alice',
    userId: '616c696365',
    rpidHash: 'a3'.repeat(32),
    ...overrides,
  };
}

// Serves the key's commands; `info` adds what the key's information says besides its state.
export function serveKey(backEnd: FakeBackEnd, key: KeyModel, info: Partial<DeviceInfo> = {}): void {
  function provePin(pin: unknown, failureLead: string): void {
    if (key.pin === null) throw `${failureLead}: 0x35 CTAP2_ERR_PIN_NOT_SET`;
    if (typeof pin !== 'string' || pin === '') throw 'セキュリティキーの PIN を入力してください。';
    if (pin !== key.pin) {
      key.retries -= 1;
      throw `${failureLead}: ${wrongPinStatus}`;
    }
    key.retries = 8;
  }

  backEnd
    .handle('get_device_info', () =>
      infoWith({
        hasPin: key.pin !== null,
        pinRetries: key.retries,
        minPinLength: key.minPinLength,
        forcePinChange: key.forcePinChange,
        alwaysUv: key.alwaysUv,
        ...info,
      }),
    )
    .handle('get_pin_retries', () => key.retries)
    .handle('set_pin', ({ pin }) => {
      if (key.pin !== null) throw 'PIN の新規設定に失敗しました: 0x30 CTAP2_ERR_NOT_ALLOWED';
      key.pin = String(pin);
      return null;
    })
    .handle('change_pin', ({ currentPin, newPin }) => {
      provePin(currentPin, 'PIN の変更に失敗しました');
      Object.assign(key, { pin: String(newPin), forcePinChange: false });
      return null;
    })
    .handle('set_min_pin_length', ({ pin, minLength }) => {
      if (key.pin !== null) provePin(pin, '最小PIN長の設定に失敗しました');
      key.minPinLength = Number(minLength);
      return null;
    })
    .handle('force_change_pin', ({ pin }) => {
      provePin(pin, '次回PIN変更の強制設定に失敗しました');
      key.forcePinChange = true;
      return null;
    })
    .handle('toggle_always_uv', ({ pin }) => {
      provePin(pin, '常時UV設定の切り替えに失敗しました');
      key.alwaysUv = !key.alwaysUv;
      return null;
    })
    .handle('list_passkeys', ({ pin }) => {
      provePin(pin, 'RP 一覧の取得に失敗しました');
      return key.passkeys;
    })
    .handle('get_passkey_metadata', ({ pin }) => {
      provePin(pin, 'パスキー情報の取得に失敗しました');
      const stored = key.passkeys.length;
      return { existingResidentCredentialsCount: stored, maxPossibleRemainingResidentCredentialsCount: key.capacity - stored };
    })
    .handle('delete_passkey', ({ credentialId, pin }) => {
      provePin(pin, 'パスキーの削除に失敗しました');
      key.passkeys = key.passkeys.filter((entry) => entry.credentialId !== credentialId);
      return null;
    });
}
