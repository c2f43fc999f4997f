// Reads a screenshot of the copy button and says whether it shows the copy
// mark: two overlapping squares, as the page's markup draws them (16 × 16
// units in the middle of the button, edges of the squares at 1.75 and 10.25,
// and at 5.75 and 14.25, stroke 1.5). A missing-glyph box (one rectangle) or
// an empty button does not pass.
import zlib from 'node:zlib';

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

// A non-interlaced 8-bit PNG (grey, RGB, grey+alpha or RGBA) as RGBA pixels.
export function decodePng(buffer) {
  if (!buffer.subarray(0, 8).equals(PNG_SIGNATURE)) throw new Error('not a PNG');
  let offset = 8;
  let header = null;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const channels = header && CHANNELS[header.colour];
  if (!header || header.depth !== 8 || !channels || header.interlace !== 0) throw new Error('an unsupported PNG');
  const { width, height } = header;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - corner;
        const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - corner)];
        predictor = a <= b && a <= c ? left : b <= c ? up : corner;
      }
      rows[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const pixels = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    const source = rows.subarray(index * channels, (index + 1) * channels);
    const [r, g, b] = channels >= 3 ? [source[0], source[1], source[2]] : [source[0], source[0], source[0]];
    pixels.set([r, g, b, channels === 4 ? source[3] : channels === 2 ? source[1] : 255], index * 4);
  }
  return { width, height, pixels };
}

// The part of an image at [left, top] of the given size.
export function cropImage({ width, pixels }, left, top, cropWidth, cropHeight) {
  const cropped = new Uint8Array(cropWidth * cropHeight * 4);
  for (let y = 0; y < cropHeight; y += 1) {
    const from = ((top + y) * width + left) * 4;
    cropped.set(pixels.subarray(from, from + cropWidth * 4), y * cropWidth * 4);
  }
  return { width: cropWidth, height: cropHeight, pixels: cropped };
}

// Distance from a point to the outline of the square [low, high]².
function outlineDistance(x, y, low, high) {
  const dx = Math.max(low - x, 0, x - high);
  const dy = Math.max(low - y, 0, y - high);
  if (dx > 0 || dy > 0) return Math.hypot(dx, dy);
  return Math.min(x - low, high - x, y - low, high - y);
}

function markDistance(x, y) {
  return Math.min(outlineDistance(x, y, 1.75, 10.25), outlineDistance(x, y, 5.75, 14.25));
}

/**
 * How well the middle of the image matches the mark: `strokes` is the share
 * of pixels on the squares' strokes that are lit, `clear` the share of
 * pixels well away from them that are not, `inner` the share of lit pixels
 * on the two edges of the second square that lie inside the first (which a
 * missing-glyph box lacks). `scale` is image pixels per page pixel.
 */
export function copyMarkMatch({ width, height, pixels }, scale = 1) {
  const luminance = (x, y) => {
    const at = (y * width + x) * 4;
    return 0.2126 * pixels[at] + 0.7152 * pixels[at + 1] + 0.0722 * pixels[at + 2];
  };
  const size = 16 * scale;
  const left = Math.round((width - size) / 2);
  const top = Math.round((height - size) / 2);
  const samples = [];
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) samples.push(luminance(left + x, top + y));
  }
  const sorted = [...samples].sort((a, b) => a - b);
  const background = sorted[Math.floor(sorted.length * 0.25)];
  const brightest = sorted[sorted.length - 1];
  const lit = (value) => brightest - background > 40 && value - background > (brightest - background) / 2;
  const tally = { strokes: [0, 0], clear: [0, 0], inner: [0, 0] };
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const [ux, uy] = [(x + 0.5) / scale, (y + 0.5) / scale];
      const distance = markDistance(ux, uy);
      const on = lit(samples[y * size + x]);
      if (distance <= 0.3) {
        tally.strokes[0] += on ? 1 : 0;
        tally.strokes[1] += 1;
        const innerEdge = (Math.abs(ux - 5.75) <= 0.3 || Math.abs(uy - 5.75) <= 0.3) && ux >= 5.3 && ux <= 9.5 && uy >= 5.3 && uy <= 9.5;
        if (innerEdge) {
          tally.inner[0] += on ? 1 : 0;
          tally.inner[1] += 1;
        }
      } else if (distance >= 1.9) {
        tally.clear[0] += on ? 0 : 1;
        tally.clear[1] += 1;
      }
    }
  }
  const share = ([hits, all]) => (all === 0 ? 0 : hits / all);
  return { strokes: share(tally.strokes), clear: share(tally.clear), inner: share(tally.inner) };
}

export function showsCopyMark(match) {
  return match.strokes >= 0.8 && match.clear >= 0.9 && match.inner >= 0.8;
}
