// Draws the A4-landscape certificate (200 dots per inch) on an off-screen
// canvas and encodes it as JPEG.
import { breakLines, fitFontSize } from './certificate-lines';
import { productDisplayName, type CertificateDrawnTexts } from './certificate-texts';

export const certificateWidth = 2339;
export const certificateHeight = 1654;
const W = certificateWidth;
const H = certificateHeight;

const colours = {
  paper: '#fffdf6',
  ink: '#1f2937',
  muted: '#4b5563',
  teal: '#0f766e',
  gold: '#b08d3c',
  sealFill: 'rgba(15, 118, 110, 0.06)',
};

// Noto Serif CJK JP is the serif Japanese face on Linux; the others are the
// Mincho faces of other systems.
const fontFamily =
  '"Hiragino Mincho ProN", "Hiragino Mincho Pro", "Yu Mincho", YuMincho, "Noto Serif JP", "Noto Serif CJK JP", "MS PMincho", serif';

export interface CertificateContent {
  texts: CertificateDrawnTexts;
  name: string;
  dateText: string;
}

export interface CertificateImage {
  jpeg: Uint8Array;
  width: number;
  height: number;
}

type Context = CanvasRenderingContext2D;

function font(ctx: Context, style: string, size: number): void {
  ctx.font = `${style} ${size}px ${fontFamily}`;
}

function write(ctx: Context, text: string, x: number, y: number, colour: string, style: string, size: number): void {
  ctx.fillStyle = colour;
  font(ctx, style, size);
  ctx.fillText(text, x, y);
}

function fittedSize(ctx: Context, text: string, style: string, upper: number, lower: number, maxWidth: number): number {
  return fitFontSize(upper, lower, (size) => {
    font(ctx, style, size);
    return ctx.measureText(text).width <= maxWidth;
  });
}

function diamond(ctx: Context, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.moveTo(x, y - r);
  ctx.lineTo(x + r, y);
  ctx.lineTo(x, y + r);
  ctx.lineTo(x - r, y);
  ctx.closePath();
  ctx.fill();
}

function drawFrame(ctx: Context): void {
  ctx.fillStyle = colours.paper;
  ctx.fillRect(0, 0, W, H);
  ctx.strokeStyle = colours.teal;
  ctx.lineWidth = 14;
  ctx.strokeRect(60, 60, W - 120, H - 120);
  ctx.strokeStyle = colours.gold;
  ctx.lineWidth = 4;
  ctx.strokeRect(96, 96, W - 192, H - 192);
  ctx.fillStyle = colours.gold;
  for (const [x, y] of [[96, 96], [W - 96, 96], [96, H - 96], [W - 96, H - 96]] as const) diamond(ctx, x, y, 22);
}

// The name line with its underline; answers the line's baseline.
function drawName(ctx: Context, texts: CertificateDrawnTexts, name: string): number {
  const x = W / 2;
  let baseline = 750;
  if (texts.presentedTo !== '') {
    write(ctx, texts.presentedTo, x, 660, colours.muted, 'italic', 46);
    baseline = 780;
  }
  const line = name + texts.nameSuffix;
  const size = fittedSize(ctx, line, 'bold', 120, 48, W - 700);
  write(ctx, line, x, baseline, colours.ink, 'bold', size);
  const underline = Math.min(Math.max(ctx.measureText(line).width + 160, 900), W - 600);
  ctx.strokeStyle = colours.gold;
  ctx.lineWidth = 4;
  ctx.beginPath();
  ctx.moveTo(x - underline / 2, baseline + 40);
  ctx.lineTo(x + underline / 2, baseline + 40);
  ctx.stroke();
  return baseline;
}

function drawBody(ctx: Context, body: string, nameBaseline: number): void {
  font(ctx, '500', 50);
  const lines = breakLines(body, W - 800, (text) => ctx.measureText(text).width);
  lines.forEach((line, i) => write(ctx, line, W / 2, nameBaseline + 170 + 80 * i, colours.ink, '500', 50));
}

function drawFooter(ctx: Context, texts: CertificateDrawnTexts, dateText: string): void {
  const yF = H - 260;
  ctx.textAlign = 'left';
  write(ctx, texts.dateLabel, 300, yF - 60, colours.muted, '500', 40);
  write(ctx, dateText, 300, yF + 10, colours.ink, 'bold', 56);
  ctx.textAlign = 'right';
  write(ctx, texts.issuer, W - 520, yF - 60, colours.muted, '500', 40);
  write(ctx, productDisplayName, W - 520, yF + 10, colours.teal, 'bold', 56);

  const cx = W - 360;
  const cy = yF - 20;
  ctx.beginPath();
  ctx.arc(cx, cy, 120, 0, Math.PI * 2);
  ctx.fillStyle = colours.sealFill;
  ctx.fill();
  ctx.strokeStyle = colours.teal;
  ctx.lineWidth = 8;
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(cx, cy, 100, 0, Math.PI * 2);
  ctx.lineWidth = 3;
  ctx.stroke();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const size = fittedSize(ctx, texts.seal, 'bold', 52, 24, 170);
  write(ctx, texts.seal, cx, cy, colours.teal, 'bold', size);
  ctx.textBaseline = 'alphabetic';
}

export function drawCertificate(ctx: Context, content: CertificateContent): void {
  const { texts } = content;
  drawFrame(ctx);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  const x = W / 2;
  write(ctx, productDisplayName, x, 250, colours.teal, '600', 40);
  write(ctx, texts.title, x, 430, colours.ink, 'bold', fittedSize(ctx, texts.title, 'bold', 150, 80, W - 500));
  write(ctx, texts.subtitle, x, 530, colours.muted, '500', 50);
  const nameBaseline = drawName(ctx, texts, content.name);
  drawBody(ctx, texts.body, nameBaseline);
  drawFooter(ctx, texts, content.dateText);
}

function encodeJpeg(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => {
        if (!blob) reject(new Error('failed to encode the certificate image'));
        else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
      },
      'image/jpeg',
      0.92,
    );
  });
}

export async function renderCertificate(content: CertificateContent): Promise<CertificateImage> {
  // The serif faces must be in before anything is measured.
  if (document.fonts?.ready) await document.fonts.ready;
  const canvas = document.createElement('canvas');
  canvas.width = W;
  canvas.height = H;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('canvas is not available');
  drawCertificate(ctx, content);
  return { jpeg: await encodeJpeg(canvas), width: W, height: H };
}
