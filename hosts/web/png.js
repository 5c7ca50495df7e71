// SPDX-License-Identifier: MIT
// PNG to a 1-bit raster as xbmtool's libpng reader makes it: samples taken
// as stored (no gamma, no colour profile), composited on white by their
// alpha, black when the luma (0.299 R + 0.587 G + 0.114 B) is below the
// threshold, a whole percent of white, all in 16-bit integers. A canvas would premultiply alpha and
// narrow 16-bit samples, and so decide some pixels near mid-grey otherwise.
// Chunks are taken and refused as libpng takes and refuses them when the
// tool reads a file (png_read_info, then every row, never png_read_end),
// and the image data is inflated as zlib inflates it for libpng
// (inflate.js), so that a damaged file is refused where the tool refuses
// it and read where the tool reads it.
import { Inflater, Z_OK, Z_STREAM_END } from './inflate.js';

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

// The chunks libpng reads before the image data, as png_read_info reads
// them, with what the tool then takes from it (png_get_PLTE, png_get_tRNS).
// A chunk's header is checked as libpng checks every one it reads; a
// critical chunk with a bad CRC is an error, an ancillary one is dropped.
const KNOWN_ANCILLARY = new Set(['bKGD', 'cHRM', 'eXIf', 'gAMA', 'hIST', 'iCCP', 'iTXt', 'oFFs', 'pCAL', 'pHYs',
  'sBIT', 'sCAL', 'sPLT', 'sRGB', 'tEXt', 'tIME', 'tRNS', 'zTXt']);
const isLetter = (c) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);

class ChunkReader {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.at = 8; // the next byte to read
  }

  // png_read_chunk_header: the length and type, after which at is the
  // chunk's data.
  header() {
    const { bytes, view, at } = this;
    if (bytes.length - at < 8) throw new PngError('the file ends where a chunk should begin');
    const length = view.getUint32(at);
    if (length > 0x7fffffff) throw new PngError('a chunk is longer than 2^31 - 1 bytes');
    const typed = bytes.subarray(at + 4, at + 8);
    const type = String.fromCharCode(...typed);
    if (!typed.every(isLetter)) throw new PngError(`invalid chunk type ${JSON.stringify(type)}`);
    this.at += 8;
    return { type, length, typeAt: at + 4, critical: (typed[0] & 0x20) === 0 };
  }

  // The data and CRC of the chunk whose header was read last, all in the
  // file; whether the CRC is right.
  whole(chunk) {
    if (this.bytes.length - this.at < chunk.length + 4) throw new PngError(`the file ends inside its ${chunk.type} chunk`);
    const end = this.at + chunk.length;
    return crc32(this.bytes.subarray(chunk.typeAt, end)) === this.view.getUint32(end);
  }
}

function readInfo(bytes) {
  const chunks = new ChunkReader(bytes);
  let header = null;
  let hasPlte = false;
  let palette = null; // the entries libpng keeps, 3 bytes each
  let trns = null; // the first tRNS libpng takes
  for (;;) {
    const chunk = chunks.header();
    const { type } = chunk;
    if (type === 'IDAT') {
      if (!header) throw new PngError('image data (IDAT) before the header (IHDR)');
      if (header.colourType === 3 && !hasPlte) throw new PngError('no palette (PLTE chunk) before the image data');
      return { header, palette, trns, chunks, idat: chunk };
    }
    const right = chunks.whole(chunk);
    const data = bytes.subarray(chunks.at, chunks.at + chunk.length);
    chunks.at += chunk.length + 4;
    if (type !== 'IHDR' && !header && (chunk.critical || KNOWN_ANCILLARY.has(type)))
      throw new PngError(`a ${type} chunk before the header (IHDR)`);
    if (!right && chunk.critical) throw new PngError(`bad CRC in the ${type} chunk`);
    if (type === 'IHDR') {
      if (header) throw new PngError('a second header (IHDR)');
      if (chunk.length !== 13) throw new PngError(`a header (IHDR) of ${chunk.length} bytes, not 13`);
      header = readHeader(data);
    } else if (type === 'IEND') {
      throw new PngError('the file ends (IEND) before its image data');
    } else if (type === 'PLTE') {
      // One, and of whole entries; in a palette image at most 256 of them,
      // and only the 2^depth that an index reaches are kept. Grey images
      // ignore theirs, colour ones may suggest one.
      if (hasPlte) throw new PngError('a second palette (PLTE)');
      hasPlte = true;
      if ((header.colourType & 2) === 0) continue;
      if (chunk.length > 768 || chunk.length % 3 !== 0) {
        if (header.colourType === 3) throw new PngError(`a palette (PLTE) of ${chunk.length} bytes`);
        continue;
      }
      let entries = chunk.length / 3;
      if (header.colourType === 3) entries = Math.min(entries, 1 << header.depth);
      if (entries === 0) throw new PngError('an empty palette (PLTE)');
      if (header.colourType === 3) palette = data.slice(0, 3 * entries);
    } else if (type === 'tRNS') {
      // The first that fits: two bytes of grey, six of RGB, or for a
      // palette 1 to as many as it has entries, after PLTE; none with an
      // alpha channel. One dropped does not count.
      if (trns || !right) continue;
      const { colourType } = header;
      const fits = colourType === 0 ? chunk.length === 2
        : colourType === 2 ? chunk.length === 6
          : colourType === 3 ? hasPlte && chunk.length > 0 && chunk.length <= (palette ? palette.length / 3 : 0)
            : false;
      if (fits) trns = data.slice();
    } else if (chunk.critical) {
      throw new PngError(`unknown critical chunk ${type}`);
    }
  }
}

// The image data as libpng reads it row by row: IDAT pieces of at most
// 8192 bytes given to zlib in turn, a call of inflate for each until the
// row is full. A chunk is finished (its CRC checked) only when the next is
// needed; another chunk than IDAT there means the data ran out. After the
// last row libpng looks once more for the end of the stream, in what data
// it has or in the next IDAT; what it finds then (an error, more data) no
// longer matters, but a chunk other than IDAT where it looks is still an
// error. The chunks after the one the stream ends in are never read.
const PIECE = 8192;

class ImageData {
  constructor(bytes, chunks, idat) {
    this.bytes = bytes;
    this.chunks = chunks;
    this.chunk = idat;
    this.left = idat.length; // of the chunk's data, not yet read
    this.inflater = new Inflater();
    this.ended = false;
  }

  // png_crc_finish on the current IDAT: the rest of its data, its CRC.
  finishChunk() {
    const { chunks } = this;
    if (chunks.bytes.length - chunks.at < this.left + 4) throw new PngError('the file ends inside its image data');
    chunks.at += this.left;
    this.left = 0;
    const right = crc32(chunks.bytes.subarray(this.chunk.typeAt, chunks.at)) === chunks.view.getUint32(chunks.at);
    chunks.at += 4;
    if (!right) throw new PngError('bad CRC in an IDAT chunk');
  }

  nextPiece() {
    const { chunks } = this;
    while (this.left === 0) {
      this.finishChunk();
      this.chunk = chunks.header();
      if (this.chunk.type !== 'IDAT') throw new PngError('not enough image data');
      this.left = this.chunk.length;
    }
    const size = Math.min(PIECE, this.left);
    if (chunks.bytes.length - chunks.at < size) throw new PngError('the file ends inside its image data');
    this.inflater.give(chunks.bytes.subarray(chunks.at, chunks.at + size));
    chunks.at += size;
    this.left -= size;
  }

  // Fills out[start, end), one row with its filter byte.
  row(out, start, end) {
    const { inflater } = this;
    let at = start;
    do {
      if (inflater.availableIn === 0) this.nextPiece();
      const code = inflater.inflate(out, at, end);
      at += inflater.produced;
      if (code === Z_STREAM_END) {
        this.ended = true;
        break;
      }
      if (code !== Z_OK) throw new PngError(`bad compressed data: ${inflater.message}`);
    } while (at < end);
    if (at < end) throw new PngError('not enough image data');
  }

  // After the last row.
  finish() {
    const { inflater } = this;
    if (!this.ended) {
      const scratch = new Uint8Array(1024);
      let extra = 0;
      do {
        if (inflater.availableIn === 0) this.nextPiece();
        const code = inflater.inflate(scratch, 0, scratch.length);
        extra += inflater.produced;
        if (code !== Z_OK) break;
      } while (extra > 0);
    }
    this.finishChunk();
  }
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

// What libpng gives the tool: the header's fields; the palette's entries
// (3 bytes each) and their alphas (from tRNS), or the grey or red, green
// and blue samples that are clear (tRNS's key); and each pass of the
// samples, unfiltered, each row after its filter byte, in samples.
export function readPng(bytes) {
  if (!isPng(bytes)) throw new PngError('not a PNG file');
  const { header, palette, trns, chunks, idat } = readInfo(bytes);
  const { width, height, depth, colourType, channels } = header;
  // Deflate expands at most 1032 times: a header claiming more pixels
  // than the file can hold is refused before anything is allocated.
  const bits = width * height * depth * channels;
  if (Math.ceil(bits / 8 / 1032) > bytes.length)
    throw new PngError(`the file declares ${width} x ${height} pixels, more than its ${bytes.length} bytes can hold`);
  const layout = passes(header);
  const expected = layout.reduce((sum, p) => sum + p.rows * (1 + rowBytes(header, p.cols)), 0);
  if (expected > LARGEST)
    throw new PngError(`${width} x ${height} pixels are more than this page holds in memory`);

  const samples = new Uint8Array(expected);
  const data = new ImageData(bytes, chunks, idat);
  let offset = 0;
  for (const pass of layout) {
    pass.offset = offset;
    pass.stride = rowBytes(header, pass.cols);
    for (let y = 0; y < pass.rows; y++) {
      data.row(samples, offset, offset + 1 + pass.stride);
      if (samples[offset] > 4) throw new PngError(`bad filter type ${samples[offset]}`);
      offset += 1 + pass.stride;
    }
  }
  data.finish();
  const bpp = Math.max(1, (depth * channels) >> 3);
  for (const pass of layout) unfilter(samples, pass.offset, pass.rows, pass.stride, bpp);

  let key = null;
  if (trns && colourType === 0) key = [(trns[0] << 8) | trns[1]];
  if (trns && colourType === 2) key = [0, 1, 2].map((i) => (trns[2 * i] << 8) | trns[2 * i + 1]);
  return { ...header, palette, alphas: colourType === 3 ? trns : null, key, passes: layout, samples };
}

// Returns { width, height, data }: rows of ceil(width / 8) bytes, most
// significant bit first, 1 for black. A pixel is black when its luma is
// below threshold percent of white (0 to 100; 0 makes none black).
export async function decodePng(bytes, { threshold = 50 } = {}) {
  if (!Number.isInteger(threshold) || threshold < 0 || threshold > 100)
    throw new PngError(`the threshold is a whole percent from 0 to 100, not ${threshold}`);
  const image = readPng(bytes);
  const { width, height, depth, colourType, channels, palette, alphas, key, samples } = image;
  // The percent as a 16-bit level, rounded up: 50 is 32768, xbmtool's
  // mid-grey, and 100 is white itself, which nothing is below.
  const level = Math.floor((threshold * FULL + 99) / 100);
  const cutoff = 1000 * FULL * level;
  const below = (luma) => luma < cutoff;

  const widen = (v) => Math.floor((v * FULL) / ((1 << depth) - 1));
  // Palettes, and grey of up to 8 bits, have at most 256 samples: each is
  // decided once. Indices beyond the palette stay white, as in the tool.
  let table = null;
  if (colourType === 3) {
    table = new Uint8Array(256);
    for (let i = 0; i < palette.length / 3; i++) {
      const [r, g, b] = palette.subarray(3 * i, 3 * i + 3);
      const alpha = alphas && i < alphas.length ? alphas[i] * 257 : FULL;
      table[i] = below(compositeLuma(r * 257, g * 257, b * 257, alpha)) ? 1 : 0;
    }
  } else if (colourType === 0 && depth <= 8) {
    table = new Uint8Array(256);
    for (let v = 0; v < 1 << depth; v++) {
      const grey = widen(v);
      table[v] = below(compositeLuma(grey, grey, grey, key && key[0] === v ? 0 : FULL)) ? 1 : 0;
    }
  }

  const stride = Math.ceil(width / 8);
  const data = new Uint8Array(stride * height);
  for (const pass of image.passes) {
    const passStride = pass.stride;
    const start = pass.offset;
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
          black = below(compositeLuma(v, v, v, key && key[0] === v ? 0 : FULL));
        } else if (colourType === 4) {
          const v = full(sample(first));
          black = below(compositeLuma(v, v, v, full(sample(first + 1))));
        } else if (colourType === 2) {
          const r = sample(first), g = sample(first + 1), b = sample(first + 2);
          const clear = key && key[0] === r && key[1] === g && key[2] === b;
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
