import { describe, expect, it } from 'vitest';
import { trimWhiteSpace } from './white-space';

describe('trimWhiteSpace', () => {
  const cases: [string, string][] = [
    ['  Key  ', 'Key'],
    ['\u3000キー\u3000', 'キー'],
    ['\u0085Key\u00a0', 'Key'],
    ['\uFEFFKey', '\uFEFFKey'],
    ['in  side', 'in  side'],
    ['\t\n ', ''],
  ];
  it.each(cases)('trims %j to %j', (text, trimmed) => {
    expect(trimWhiteSpace(text)).toBe(trimmed);
  });
});
