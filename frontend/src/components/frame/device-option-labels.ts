// The key selector's label of each connected key: the ledger nickname when
// the key has been identified, a number when several keys share a product
// name, else the product name.
import type { ConnectedDevice } from '../../api/device-status';

export interface DeviceOptionTexts {
  named(nickname: string, product: string): string;
  numbered(product: string, n: number): string;
}

export function deviceOptionLabels(
  devices: readonly ConnectedDevice[],
  nicknameOf: (deviceId: string) => string | null,
  productOf: (device: ConnectedDevice) => string,
  texts: DeviceOptionTexts,
): string[] {
  const products = devices.map(productOf);
  const seen = new Map<string, number>();
  return devices.map((device, index) => {
    const product = products[index] ?? '';
    // Every key of a product counts towards the numbers, a named one too.
    const n = (seen.get(product) ?? 0) + 1;
    seen.set(product, n);
    const nickname = nicknameOf(device.id);
    if (nickname !== null) return texts.named(nickname, product);
    const sameProduct = products.filter((other) => other === product).length;
    return sameProduct >= 2 ? texts.numbered(product, n) : product;
  });
}
