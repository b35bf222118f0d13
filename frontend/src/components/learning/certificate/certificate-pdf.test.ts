import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { buildCertificatePdf, pdfDate, pdfTextString, toBase64, type PdfInfo } from './certificate-pdf';

// A real 4 x 3 baseline JPEG, so tools that decode the image can.
const smallJpeg = Uint8Array.from(
  atob(
    '/9j/4AAQSkZJRgABAQEAJAAkAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PT' +
    'gyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjL/wAARCAAD' +
    'AAQDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhBy' +
    'JxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKT' +
    'lJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAA' +
    'AAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRom' +
    'JygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExc' +
    'bHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwD3+iiigD//2Q==',
  ),
  (char) => char.charCodeAt(0),
);
const imageSize = { imageWidth: 4, imageHeight: 3 };

// Image bytes that look like PDF syntax must not confuse the offsets.
const misleadingJpeg = new TextEncoder().encode('xref\n9 0 obj\nendobj\nstartxref\n%%EOF\n'.repeat(300));

const info: PdfInfo = {
  title: 'Certificate of Completion - Ann Lee',
  author: 'Ann Lee',
  subject: 'FIDO Training / Date of completion: December 18, 2026',
  creator: 'Zevrin Ostrel',
  creationDate: new Date(2026, 11, 18, 9, 5, 7),
};

const latin1 = (bytes: Uint8Array) => Array.from(bytes, (byte) => String.fromCharCode(byte)).join('');

function build(jpeg: Uint8Array, name = 'Ann Lee'): string {
  return latin1(buildCertificatePdf({ jpeg, ...imageSize, info: { ...info, author: name } }));
}

const scratch = mkdtempSync(join(tmpdir(), 'certificate-pdf-'));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

describe('the certificate PDF', () => {
  it.each([
    ['a small JPEG', smallJpeg],
    ['image bytes that look like PDF syntax', misleadingJpeg],
    ['an empty image', new Uint8Array()],
  ])('points every cross-reference entry and startxref at their lines with %s', (_, jpeg) => {
    const file = build(jpeg);
    const tail = /startxref\n(\d+)\n%%EOF\n$/.exec(file);
    expect(tail).not.toBeNull();
    const xref = Number(tail![1]);
    expect(file.startsWith('xref\n0 7\n0000000000 65535 f \n', xref)).toBe(true);
    const entries = file.slice(xref).split('\n').slice(3, 9);
    entries.forEach((entry, index) => {
      expect(entry).toMatch(/^\d{10} 00000 n $/);
      expect(file.startsWith(`${index + 1} 0 obj\n`, Number(entry.slice(0, 10)))).toBe(true);
    });
    expect(file).toContain(`/Length ${jpeg.length} >>\nstream\n`);
  });

  it('starts with the version line and a binary comment', () => {
    const bytes = buildCertificatePdf({ jpeg: smallJpeg, ...imageSize, info });
    expect(Array.from(bytes.subarray(0, 15))).toEqual([...'%PDF-1.4\n'].map((c) => c.charCodeAt(0)).concat([37, 226, 227, 207, 211, 10]));
  });

  it('draws the image over the whole A4 landscape page in 31 content bytes', () => {
    expect(build(smallJpeg)).toContain('<< /Length 31 >>\nstream\nq\n842 0 0 595 0 0 cm\n/Im0 Do\nQ\nendstream\n');
  });

  it.each([
    ['Latin', 'Ann', '<FEFF0041006E006E>'],
    ['Japanese', '山田', '<FEFF5C717530>'],
    ['outside the Basic Multilingual Plane', '𠮷', '<FEFFD842DFB7>'],
    ['empty', '', '<FEFF>'],
  ])('writes a %s text as UTF-16 with a byte-order mark', (_, text, expected) => {
    expect(pdfTextString(text)).toBe(expected);
  });

  it('carries a name outside the Basic Multilingual Plane in the author as a surrogate pair', () => {
    expect(build(smallJpeg, '𠮷野 花子')).toContain('/Author <FEFFD842DFB791CE002082B15B50> ');
  });

  it.each([
    [0, "D:20261218090507+00'00'"],
    [-540, "D:20261218090507+09'00'"],
    [-330, "D:20261218090507+05'30'"],
    [300, "D:20261218090507-05'00'"],
    [210, "D:20261218090507-03'30'"],
  ])('writes the creation date with a local offset of %i minutes behind UTC', (offset, expected) => {
    vi.spyOn(Date.prototype, 'getTimezoneOffset').mockReturnValue(offset);
    expect(pdfDate(info.creationDate)).toBe(expected);
  });

  it.each([
    ['a small JPEG', smallJpeg, 'Ann Lee'],
    ['a name outside the Basic Multilingual Plane', smallJpeg, '𠮷野 花子'],
  ])('passes qpdf --check with %s', (label, jpeg, name) => {
    const path = join(scratch, `${label.replace(/\W+/g, '-')}.pdf`);
    writeFileSync(path, buildCertificatePdf({ jpeg, ...imageSize, info: { ...info, author: name } }));
    const report = execFileSync('qpdf', ['--check', path], { encoding: 'utf8' });
    expect(report).toContain('No syntax or stream encoding errors found');
  });

  it.each([
    [[], ''],
    [[0xff], '/w=='],
    [[0xff, 0xfe], '//4='],
    [[0xff, 0xfe, 0xfd], '//79'],
  ])('encodes %j as standard Base64 with its fill', (bytes, expected) => {
    expect(toBase64(Uint8Array.from(bytes))).toBe(expected);
  });
});
