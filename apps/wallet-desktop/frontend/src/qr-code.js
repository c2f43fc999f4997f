// The receive address as a QR symbol: byte mode (ISO-8859-1, no ECI), error
// correction L, the smallest version that holds the text, the standard mask
// choice, 5 x 5 pixels per module and a 20-pixel white margin, as a GIF in a
// data: URL. An 80-character short address gives version 5 (37 modules),
// 225 x 225 pixels.
import qrcode from 'qrcode-generator';
import { elementById } from './elements.js';

const PIXELS_PER_MODULE = 5;
const MARGIN_PIXELS = 20;
// Type number 0 lets the encoder pick the smallest version.
const SMALLEST_VERSION = 0;
const LATIN_1 = /^[\u0000-\u00ff]*$/;

// Throws when the text cannot be encoded; byte mode carries ISO-8859-1 only,
// so any other character is refused rather than silently cut to its low byte.
export function qrDataUrl(text) {
  if (typeof text !== 'string' || text === '' || !LATIN_1.test(text)) {
    throw new Error('The QR code takes a non-empty ISO-8859-1 text');
  }
  const symbol = qrcode(SMALLEST_VERSION, 'L');
  symbol.addData(text, 'Byte');
  symbol.make();
  return symbol.createDataURL(PIXELS_PER_MODULE, MARGIN_PIXELS);
}

const QR_IMAGE_IDS = ['receive-qr', 'receive-qr-large'];

// Both receive QR images show the same picture, or none at all.
export function showReceiveQr(address) {
  let source = null;
  try {
    source = qrDataUrl(address);
  } catch {
    source = null;
  }
  for (const id of QR_IMAGE_IDS) {
    const image = elementById(id);
    if (source === null) image.removeAttribute('src');
    else image.src = source;
  }
  return source !== null;
}

export function clearReceiveQr() {
  for (const id of QR_IMAGE_IDS) elementById(id).removeAttribute('src');
}
