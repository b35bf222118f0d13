// The steps the reset wizard reports while start_reset_wizard runs.
export interface ResetProgress {
  step: 'waitingForUnplug' | 'waitingForInsert' | 'waitingForTouch' | 'success' | 'error';
  message: string;
  targetDeviceName: string | null;
}
