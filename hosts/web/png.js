// SPDX-License-Identifier: MIT
// PNG to a 1-bit raster as xbmtool's libpng reader makes it: samples taken
// as stored (no gamma, no colour profile), composited on white by their
// alpha, black when the luma (0.299 R + 0.587 G + 0.114 B) is below the
// threshold, a whole percent of white, all in 16-bit integers. A canvas would premultiply alpha and
// narrow 16-bit samples, and so decide some pixels near mid-grey otherwise.
// Only inflating is the browser's (DecompressionStream).

export class PngError extends Error {}

const FULL = 65535;
// The most inflated image data the page takes on: 1 GiB.
const LARGEST = 2 ** 30;

const SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };
const DEPTHS = { 0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16] };
// Adam7: first column, first row, column step, row step of each pass.
const PASSES = [
  [0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4],
  [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2],
];

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function isPng(bytes) {
  return bytes.length >= 8 && SIGNATURE.every((b, i) => bytes[i] === b);
}

// The chunks the decision needs; a critical chunk with a bad CRC is an
// error, an ancillary one is dropped, as libpng does by default.
function readChunks(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const found = { idat: [] };
  let at = 8;
  for (;;) {
    if (at + 12 > bytes.length) throw new PngError('the file ends before its IEND chunk');
    const length = view.getUint32(at);
    if (length > 0x7fffffff || at + 12 + length > bytes.length)
      throw new PngError('a chunk runs past the end of the file');
    const typed = bytes.subarray(at + 4, at + 8 + length);
    const type = String.fromCharCode(...typed.subarray(0, 4));
    const data = typed.subarray(4);
    const critical = (typed[0] & 0x20) === 0;
    at += 12 + length;
    if (crc32(typed) !== view.getUint32(at - 4)) {
      if (critical) throw new PngError(`bad CRC in the ${type} chunk`);
      continue;
    }
    if (type === 'IEND') break;
    if (type === 'PLTE') found.plte = data;
    else if (type === 'tRNS') found.trns = data;
    else if (type === 'IDAT') found.idat.push(data);
    else if (critical && type !== 'IHDR') throw new PngError(`unknown critical chunk ${type}`);
  }
  return found;
}

function readHeader(ihdr) {
  const view = new DataView(ihdr.buffer, ihdr.byteOffset, ihdr.byteLength);
  const header = {
    width: view.getUint32(0),
    height: view.getUint32(4),
    depth: ihdr[8],
    colourType: ihdr[9],
    interlaced: ihdr[12] === 1,
  };
  if (header.width === 0 || header.height === 0 || header.width > 0x7fffffff || header.height > 0x7fffffff)
    throw new PngError(`bad image size ${header.width} x ${header.height}`);
  if (!(DEPTHS[header.colourType] || []).includes(header.depth))
    throw new PngError(`bad bit depth ${header.depth} for colour type ${header.colourType}`);
  if (ihdr[10] !== 0 || ihdr[11] !== 0 || ihdr[12] > 1)
    throw new PngError('unknown compression, filter or interlace method');
  header.channels = CHANNELS[header.colourType];
  return header;
}

function rowBytes(header, pixels) {
  return Math.ceil((pixels * header.depth * header.channels) / 8);
}

// Each pass's size in pixels; a pass without columns or rows has no data.
function passes(header) {
  if (!header.interlaced) return [{ x0: 0, y0: 0, dx: 1, dy: 1, cols: header.width, rows: header.height }];
  return PASSES.map(([x0, y0, dx, dy]) => ({
    x0, y0, dx, dy,
    cols: Math.max(0, Math.ceil((header.width - x0) / dx)),
    rows: Math.max(0, Math.ceil((header.height - y0) / dy)),
  })).filter((p) => p.cols > 0 && p.rows > 0);
}

// Inflates into a buffer of the size the header gives; data beyond it is
// not read, so that a small file cannot claim unbounded memory.
async function inflate(idat, expected) {
  const out = new Uint8Array(expected);
  let filled = 0;
  const reader = new Blob(idat).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  try {
    while (filled < expected) {
      const { done, value } = await reader.read();
      if (done) break;
      const take = Math.min(value.length, expected - filled);
      out.set(value.subarray(0, take), filled);
      filled += take;
    }
  } catch (error) {
    throw new PngError(`bad compressed data: ${error.message}`);
  } finally {
    reader.cancel().catch(() => {});
  }
  if (filled < expected) throw new PngError('not enough image data');
  return out;
}

// Undoes the row filters in place; rows are stride bytes after their
// filter byte.
function unfilter(data, offset, rows, stride, bpp) {
  let previous = -1;
  for (let y = 0; y < rows; y++) {
    const filter = data[offset];
    const row = offset + 1;
    for (let i = 0; i < stride; i++) {
      const left = i >= bpp ? data[row + i - bpp] : 0;
      const up = previous >= 0 ? data[previous + i] : 0;
      const corner = previous >= 0 && i >= bpp ? data[previous + i - bpp] : 0;
      let add;
      switch (filter) {
        case 0: add = 0; break;
        case 1: add = left; break;
        case 2: add = up; break;
        case 3: add = (left + up) >> 1; break;
        case 4: {
          const p = left + up - corner;
          const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
          add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
          break;
        }
        default: throw new PngError(`bad filter type ${filter}`);
      }
      data[row + i] = (data[row + i] + add) & 0xff;
    }
    previous = row;
    offset = row + stride;
  }
  return offset;
}

// The luma of (red, green, blue) composited on white by alpha, all of
// 16 bits: white's is 1000 * 65535 * 65535, below 2^53, so exact in a
// double.
function compositeLuma(red, green, blue, alpha) {
  const clear = FULL * (FULL - alpha);
  return 299 * (red * alpha + clear) + 587 * (green * alpha + clear) + 114 * (blue * alpha + clear);
}

// Returns { width, height, data }: rows of ceil(width / 8) bytes, most
// significant bit first, 1 for black. A pixel is black when its luma is
// below threshold percent of white (0 to 100; 0 makes none black).
export async function decodePng(bytes, { threshold = 50 } = {}) {
  if (!isPng(bytes)) throw new PngError('not a PNG file');
  // IHDR comes first: the size is checked before the rest is read.
  const ihdr = bytes.subarray(16, 29);
  const first = bytes.length >= 33 ? String.fromCharCode(...bytes.subarray(12, 16)) : '';
  if (first !== 'IHDR' || new DataView(bytes.buffer, bytes.byteOffset + 8, 4).getUint32(0) !== 13)
    throw new PngError('no IHDR chunk');
  const header = readHeader(ihdr);
  const { width, height, depth, colourType, channels } = header;
  // Deflate expands at most 1032 times: a header claiming more pixels
  // than the file can hold is refused before anything is allocated.
  const bits = width * height * depth * channels;
  if (Math.ceil(bits / 8 / 1032) > bytes.length)
    throw new PngError(`the file declares ${width} x ${height} pixels, more than its ${bytes.length} bytes can hold`);
  const chunks = readChunks(bytes);
  if (colourType === 3 && !chunks.plte) throw new PngError('no palette (PLTE chunk)');
  if (chunks.idat.length === 0) throw new PngError('no image data (IDAT chunk)');
  if (!Number.isInteger(threshold) || threshold < 0 || threshold > 100)
    throw new PngError(`the threshold is a whole percent from 0 to 100, not ${threshold}`);
  // The percent as a 16-bit level, rounded up: 50 is 32768, xbmtool's
  // mid-grey, and 100 is white itself, which nothing is below.
  const level = Math.floor((threshold * FULL + 99) / 100);
  const cutoff = 1000 * FULL * level;
  const below = (luma) => luma < cutoff;

  const widen = (v) => Math.floor((v * FULL) / ((1 << depth) - 1));
  const trns = chunks.trns;
  const key = trns && colourType !== 3 ? trns : null;
  const keyAt = (i) => (key.length >= 2 * i + 2 ? (key[2 * i] << 8) | key[2 * i + 1] : -1);
  // Palettes, and grey of up to 8 bits, have at most 256 samples: each is
  // decided once.
  let table = null;
  if (colourType === 3) {
    table = new Uint8Array(256);
    const entries = Math.min(256, Math.floor(chunks.plte.length / 3));
    for (let i = 0; i < entries; i++) {
      const [r, g, b] = chunks.plte.subarray(3 * i, 3 * i + 3);
      const alpha = trns && i < trns.length ? trns[i] * 257 : FULL;
      table[i] = below(compositeLuma(r * 257, g * 257, b * 257, alpha)) ? 1 : 0;
    }
  } else if (colourType === 0 && depth <= 8) {
    table = new Uint8Array(256);
    for (let v = 0; v < 1 << depth; v++) {
      const grey = widen(v);
      table[v] = below(compositeLuma(grey, grey, grey, key && keyAt(0) === v ? 0 : FULL)) ? 1 : 0;
    }
  }

  const layout = passes(header);
  const expected = layout.reduce((sum, p) => sum + p.rows * (1 + rowBytes(header, p.cols)), 0);
  if (expected > LARGEST)
    throw new PngError(`${width} x ${height} pixels are more than this page holds in memory`);
  const samples = await inflate(chunks.idat, expected);

  const stride = Math.ceil(width / 8);
  const data = new Uint8Array(stride * height);
  const bpp = Math.max(1, (depth * channels) >> 3);
  let offset = 0;
  for (const pass of layout) {
    const passStride = rowBytes(header, pass.cols);
    const start = offset;
    offset = unfilter(samples, offset, pass.rows, passStride, bpp);
    for (let y = 0; y < pass.rows; y++) {
      const row = start + y * (passStride + 1) + 1;
      const sample = depth === 16
        ? (i) => (samples[row + 2 * i] << 8) | samples[row + 2 * i + 1]
        : depth === 8
          ? (i) => samples[row + i]
          : (i) => (samples[row + ((i * depth) >> 3)] >> (8 - depth - ((i * depth) & 7))) & ((1 << depth) - 1);
      const full = depth === 16 ? (v) => v : widen;
      const target = (pass.y0 + y * pass.dy) * stride;
      for (let x = 0; x < pass.cols; x++) {
        const first = x * channels;
        let black;
        if (table) {
          black = table[sample(first)];
        } else if (colourType === 0) {
          const v = sample(first);
          black = below(compositeLuma(v, v, v, key && keyAt(0) === v ? 0 : FULL));
        } else if (colourType === 4) {
          const v = full(sample(first));
          black = below(compositeLuma(v, v, v, full(sample(first + 1))));
        } else if (colourType === 2) {
          const r = sample(first), g = sample(first + 1), b = sample(first + 2);
          const clear = key && keyAt(0) === r && keyAt(1) === g && keyAt(2) === b;
          black = below(compositeLuma(full(r), full(g), full(b), clear ? 0 : FULL));
        } else {
          black = below(compositeLuma(full(sample(first)), full(sample(first + 1)), full(sample(first + 2)),
            full(sample(first + 3))));
        }
        if (black) {
          const column = pass.x0 + x * pass.dx;
          data[target + (column >> 3)] |= 0x80 >> (column & 7);
        }
      }
    }
  }
  return { width, height, data };
}
