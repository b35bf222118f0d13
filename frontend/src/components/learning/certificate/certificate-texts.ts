// The texts of the certificate dialog and of the certificate itself, as the
// catalogue's `learning.certificate` holds them.
export interface CertificateDrawnTexts {
  title: string;
  subtitle: string;
  presentedTo: string;
  nameSuffix: string;
  body: string;
  dateLabel: string;
  issuer: string;
  seal: string;
}

export interface CertificateTexts {
  button: string;
  dialogTitle: string;
  dialogDescription: string;
  nameLabel: string;
  namePlaceholder: string;
  nameRequired: string;
  download: string;
  generating: string;
  success: string;
  failed: string;
  saveDialogTitle: string;
  text: CertificateDrawnTexts;
}

export const productDisplayName = 'Zevrin Ostrel';
