// The certificate as a one-page PDF 1.4 file holding one JPEG image, written
// byte by byte: an image needs no PDF library, and every offset in the
// cross-reference table is then exactly where this code put the object.

export interface PdfInfo {
  title: string;
  author: string;
  subject: string;
  creator: string;
  creationDate: Date;
}

export interface CertificatePdfInput {
  jpeg: Uint8Array;
  imageWidth: number;
  imageHeight: number;
  info: PdfInfo;
}

// A4 landscape in points.
export const pageWidth = 842;
export const pageHeight = 595;

// UTF-16 big-endian with a byte-order mark, as a hexadecimal string, so any
// name (characters outside the Basic Multilingual Plane as surrogate pairs)
// stays within ASCII.
export function pdfTextString(text: string): string {
  let hex = 'FEFF';
  for (let i = 0; i < text.length; i++) hex += text.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return `<${hex}>`;
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

// D:YYYYMMDDHHmmSS+HH'mm' in local time; zero and eastern offsets take "+".
export function pdfDate(date: Date): string {
  const offset = -date.getTimezoneOffset();
  const sign = offset >= 0 ? '+' : '-';
  const magnitude = Math.abs(offset);
  return (
    `D:${String(date.getFullYear()).padStart(4, '0')}${twoDigits(date.getMonth() + 1)}${twoDigits(date.getDate())}` +
    `${twoDigits(date.getHours())}${twoDigits(date.getMinutes())}${twoDigits(date.getSeconds())}` +
    `${sign}${twoDigits(Math.floor(magnitude / 60))}'${twoDigits(magnitude % 60)}'`
  );
}

class PdfBytes {
  private readonly parts: Uint8Array[] = [];
  length = 0;

  bytes(data: Uint8Array): void {
    this.parts.push(data);
    this.length += data.length;
  }

  // Every text this writer emits is ASCII, one byte per character.
  line(text: string): void {
    this.bytes(Uint8Array.from(`${text}\n`, (char) => char.charCodeAt(0)));
  }

  join(): Uint8Array {
    const all = new Uint8Array(this.length);
    let at = 0;
    for (const part of this.parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }
}

function pageContent(): string {
  return `q\n${pageWidth} 0 0 ${pageHeight} 0 0 cm\n/Im0 Do\nQ\n`;
}

export function buildCertificatePdf(input: CertificatePdfInput): Uint8Array {
  const pdf = new PdfBytes();
  const offsets: number[] = [];
  const open = () => {
    offsets.push(pdf.length);
    pdf.line(`${offsets.length} 0 obj`);
  };

  pdf.line('%PDF-1.4');
  // A comment of bytes above 127 tells tools the file is binary.
  pdf.bytes(Uint8Array.of(37, 226, 227, 207, 211, 10));

  open();
  pdf.line('<< /Type /Catalog /Pages 2 0 R >>');
  pdf.line('endobj');
  open();
  pdf.line('<< /Type /Pages /Kids [3 0 R] /Count 1 >>');
  pdf.line('endobj');
  open();
  pdf.line(
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pageWidth} ${pageHeight}] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>`,
  );
  pdf.line('endobj');
  open();
  pdf.line(
    `<< /Type /XObject /Subtype /Image /Width ${input.imageWidth} /Height ${input.imageHeight} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${input.jpeg.length} >>`,
  );
  pdf.line('stream');
  pdf.bytes(input.jpeg);
  pdf.line('');
  pdf.line('endstream');
  pdf.line('endobj');
  const content = pageContent();
  open();
  pdf.line(`<< /Length ${content.length} >>`);
  pdf.line('stream');
  pdf.bytes(Uint8Array.from(content, (char) => char.charCodeAt(0)));
  pdf.line('endstream');
  pdf.line('endobj');
  const { info } = input;
  open();
  pdf.line(
    `<< /Title ${pdfTextString(info.title)} /Author ${pdfTextString(info.author)} /Subject ${pdfTextString(info.subject)} /Creator ${pdfTextString(info.creator)} /CreationDate (${pdfDate(info.creationDate)}) >>`,
  );
  pdf.line('endobj');

  const xref = pdf.length;
  pdf.line('xref');
  pdf.line(`0 ${offsets.length + 1}`);
  pdf.line('0000000000 65535 f ');
  for (const offset of offsets) pdf.line(`${String(offset).padStart(10, '0')} 00000 n `);
  pdf.line('trailer');
  pdf.line(`<< /Size ${offsets.length + 1} /Root 1 0 R /Info 6 0 R >>`);
  pdf.line('startxref');
  pdf.line(String(xref));
  pdf.line('%%EOF');
  return pdf.join();
}

// Standard Base64 with its closing "=" characters, as save_binary_file takes it.
export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(binary);
}
