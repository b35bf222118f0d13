// From a name and a completion date to the certificate's PDF bytes, and the
// date forms the dialog shows and proposes.
import { buildCertificatePdf } from './certificate-pdf';
import { renderCertificate } from './certificate-drawing';
import { productDisplayName, type CertificateDrawnTexts } from './certificate-texts';

export function completionDate(completedAt: string | null, now: Date = new Date()): Date {
  const date = completedAt === null ? null : new Date(completedAt);
  return date && !Number.isNaN(date.getTime()) ? date : now;
}

export function certificateDateText(date: Date, language: string): string {
  return new Intl.DateTimeFormat(language === 'ja' ? 'ja-JP' : 'en-US', { year: 'numeric', month: 'long', day: 'numeric' }).format(date);
}

// The completion day, not the day of saving, in local time.
export function certificateFileName(date: Date): string {
  const pad = (value: number) => String(value).padStart(2, '0');
  return `certificate-${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}.pdf`;
}

export interface CertificateRequest {
  texts: CertificateDrawnTexts;
  name: string;
  dateText: string;
}

export async function createCertificatePdf(request: CertificateRequest): Promise<Uint8Array> {
  const { texts, name, dateText } = request;
  const image = await renderCertificate({ texts, name, dateText });
  return buildCertificatePdf({
    jpeg: image.jpeg,
    imageWidth: image.width,
    imageHeight: image.height,
    info: {
      title: `${texts.title} - ${name}`,
      author: name,
      subject: `${texts.subtitle} / ${texts.dateLabel}: ${dateText}`,
      creator: productDisplayName,
      creationDate: new Date(),
    },
  });
}
