// The screenshot check of the whole-program test for the copy button's mark,
// on pictures drawn here: the two squares pass; a missing-glyph box (one
// rectangle), an empty button and a filled block do not.
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import test from 'node:test';
import { copyMarkMatch, cropImage, decodePng, showsCopyMark } from '../program/copy-mark.js';

const SIZE = 30;
const DARK = [20, 22, 30];
const LIGHT = [154, 163, 184];

// A 30 × 30 button whose middle 16 × 16 units are lit where `inked(x, y)`.
function button(inked, scale = 1) {
  const side = SIZE * scale;
  const pixels = new Uint8Array(side * side * 4);
  const offset = (SIZE - 16) / 2;
  for (let y = 0; y < side; y += 1) {
    for (let x = 0; x < side; x += 1) {
      const colour = inked((x + 0.5) / scale - offset, (y + 0.5) / scale - offset) ? LIGHT : DARK;
      pixels.set([...colour, 255], (y * side + x) * 4);
    }
  }
  return { width: side, height: side, pixels };
}

const onOutline = (x, y, low, high, half) =>
  x >= low - half && x <= high + half && y >= low - half && y <= high + half &&
  !(x > low + half && x < high - half && y > low + half && y < high - half);
const twoSquares = (x, y) => onOutline(x, y, 1.75, 10.25, 0.75) || onOutline(x, y, 5.75, 14.25, 0.75);

test('the two squares pass; a missing-glyph box, an empty button and a block do not', () => {
  const cases = [
    ['the mark', button(twoSquares), true],
    ['the mark at twice the pixels', button(twoSquares, 2), true],
    ['a missing-glyph box', button((x, y) => onOutline(x, y, 2.5, 13.5, 0.75)), false],
    ['an empty button', button(() => false), false],
    ['a filled block', button((x, y) => x > 1 && x < 15 && y > 1 && y < 15), false],
    ['one square', button((x, y) => onOutline(x, y, 1.75, 10.25, 0.75)), false],
  ];
  for (const [name, image, expected] of cases) {
    const scale = image.width / SIZE;
    assert.equal(showsCopyMark(copyMarkMatch(image, scale)), expected, `${name}: ${JSON.stringify(copyMarkMatch(image, scale))}`);
  }
});

// An RGB PNG with every filter type, written here, reads back pixel for pixel.
test('the PNG reader undoes every row filter and crops', () => {
  const width = 5;
  const height = 5;
  const rgb = (x, y) => [x * 50, y * 40, (x * y * 13) % 256];
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const line = Array.from({ length: width }, (_, x) => rgb(x, y)).flat();
    const above = y > 0 ? Array.from({ length: width }, (_, x) => rgb(x, y - 1)).flat() : new Array(width * 3).fill(0);
    const filter = y;
    const encoded = line.map((value, i) => {
      const left = i >= 3 ? line[i - 3] : 0;
      const up = above[i];
      const corner = i >= 3 ? above[i - 3] : 0;
      const estimate = left + up - corner;
      const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - corner)];
      const paeth = a <= b && a <= c ? left : b <= c ? up : corner;
      const predictor = [0, left, up, (left + up) >> 1, paeth][filter];
      return (value - predictor + 256) & 0xff;
    });
    rows.push(Buffer.from([filter, ...encoded]));
  }
  const chunk = (type, body) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(body.length);
    return Buffer.concat([length, Buffer.from(type, 'latin1'), body, Buffer.alloc(4)]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  const image = decodePng(png);
  assert.deepEqual([image.width, image.height], [width, height]);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      assert.deepEqual(Array.from(image.pixels.subarray((y * width + x) * 4, (y * width + x + 1) * 4)), [...rgb(x, y), 255], `${x},${y}`);
    }
  }
  const part = cropImage(image, 1, 2, 2, 2);
  assert.deepEqual(Array.from(part.pixels.subarray(0, 4)), [...rgb(1, 2), 255]);
  assert.deepEqual(Array.from(part.pixels.subarray(12, 16)), [...rgb(2, 3), 255]);
});
