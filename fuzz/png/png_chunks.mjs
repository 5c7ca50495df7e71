// SPDX-License-Identifier: MIT
// PNG files as lists of chunks, to take apart, mend and put together again:
// for the cases the PNG readers are held to (tests/data/png_chunks/) and for
// the mutations of the differential check (mutate.mjs).
import zlib from 'node:zlib';

export const SIGNATURE = Uint8Array.of(137, 80, 78, 71, 13, 10, 26, 10);

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// The CRC of a chunk: over its type and data.
export function crcOf(type, data) {
  let c = 0xffffffff;
  for (const bytes of [type, data])
    for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

const typeBytes = (type) => (typeof type === 'string' ? Uint8Array.from(type, (c) => c.charCodeAt(0)) : type);

// A chunk: type (a string of four letters, or four bytes), data, and its
// CRC, right unless crc is given.
export function chunk(type, data = [], crc = undefined) {
  const t = typeBytes(type);
  const d = Uint8Array.from(data);
  return { type: t, data: d, crc: crc === undefined ? crcOf(t, d) : crc >>> 0 };
}

export const typeName = (c) => String.fromCharCode(...c.type);
export const crcRight = (c) => c.crc === crcOf(c.type, c.data);

// The chunks of a file after its signature, as far as they are whole; what
// is left (a cut chunk, bytes after IEND) is trailing. The signature is not
// checked.
export function parsePng(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  let at = 8;
  while (at + 12 <= bytes.length) {
    const length = view.getUint32(at);
    if (length > bytes.length - at - 12) break;
    chunks.push({
      type: bytes.slice(at + 4, at + 8),
      data: bytes.slice(at + 8, at + 8 + length),
      crc: view.getUint32(at + 8 + length),
    });
    at += 12 + length;
  }
  return { head: bytes.slice(0, Math.min(8, bytes.length)), chunks, trailing: bytes.slice(Math.max(at, Math.min(8, bytes.length))) };
}

export function writePng({ head = SIGNATURE, chunks, trailing = new Uint8Array(0) }) {
  const size = head.length + chunks.reduce((sum, c) => sum + 12 + c.data.length, 0) + trailing.length;
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  out.set(head, 0);
  let at = head.length;
  for (const c of chunks) {
    view.setUint32(at, c.data.length);
    out.set(c.type, at + 4);
    out.set(c.data, at + 8);
    view.setUint32(at + 8 + c.data.length, c.crc);
    at += 12 + c.data.length;
  }
  out.set(trailing, at);
  return out;
}

export function ihdr(width, height, depth, colourType, interlace = 0) {
  const data = new Uint8Array(13);
  const view = new DataView(data.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  data.set([depth, colourType, 0, 0, interlace], 8);
  return chunk('IHDR', data);
}

// The zlib stream of rows already filtered (each with its filter byte).
export const deflate = (raw) => new Uint8Array(zlib.deflateSync(Uint8Array.from(raw)));

export const be16 = (...values) => values.flatMap((v) => [v >> 8, v & 0xff]);
