// The connection status the back end answers to get_device_status and sends
// with every device-status-changed event.
export interface ConnectedDevice {
  id: string;
  productName: string;
  vid: number;
  pid: number;
}

export interface DeviceStatus {
  connected: boolean;
  deviceCount: number;
  productName: string | null;
  devices: ConnectedDevice[];
  selectedDeviceId: string | null;
  serviceUnavailable: boolean;
}
