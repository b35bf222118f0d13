// Optional PIN arguments: a missing or empty PIN is sent as null, which the
// back end reads as no PIN given.
export function pinOrNull(pin?: string | null): string | null {
  return pin ? pin : null;
}
