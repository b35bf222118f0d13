// The made-up places the simulators show. The look-alike domain is the
// genuine one with its letter l written as the digit 1, the swap a hurried
// reader misses; the catalogue texts name these same values.
export const genuineDomain = 'emeraldpay.test';
export const lookAlikeDomain = genuineDomain.replace('l', '1');
export const demoAccount = `demo.user@${genuineDomain}`;
export const demoSender = `security@${genuineDomain}`;
export const secureScheme = 'https://';

export function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
