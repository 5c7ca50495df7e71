// SPDX-License-Identifier: MIT
// Deterministic mutations of PNG files for the differential check: the
// same seed gives the same files. Each mutant takes one to three steps at
// the level of bytes (flips, cuts), of chunks (duplicated, moved, dropped,
// retyped, borrowed from another file, CRC made right or wrong) or of the
// image data (the zlib stream inflated, changed and deflated again, or split
// across chunks).
import zlib from 'node:zlib';

import { chunk, crcOf, crcRight, parsePng, typeName, writePng } from './png_chunks.mjs';

// xorshift32: small, fast, and the same everywhere.
export function random(seed) {
  let state = seed >>> 0 || 0x9e3779b9;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
  const below = (n) => (n <= 0 ? 0 : next() % n);
  return { next, below, chance: (p) => next() / 2 ** 32 < p, pick: (list) => list[below(list.length)] };
}

const TYPES = ['IHDR', 'PLTE', 'IDAT', 'IEND', 'tRNS', 'tEXt', 'gAMA', 'bKGD', 'sBIT', 'hIST', 'abCD', 'ABCD', 'zTXt',
  'iCCP', 'pHYs', 'tIME', 'sRGB'];

const fix = (c) => {
  c.crc = crcOf(c.type, c.data);
  return c;
};
const copyOf = (c) => ({ type: c.type.slice(), data: c.data.slice(), crc: c.crc });

function flipBytes(bytes, rng, from = 0, to = bytes.length) {
  if (to <= from) return;
  for (let n = 1 + rng.below(3); n > 0; n--) {
    const at = from + rng.below(to - from);
    bytes[at] = rng.chance(0.5) ? bytes[at] ^ (1 << rng.below(8)) : rng.below(256);
  }
}

// The image data's zlib stream, inflated, changed, deflated again.
function rewriteImageData(png, rng) {
  const idats = png.chunks.filter((c) => typeName(c) === 'IDAT');
  if (idats.length === 0) return false;
  let raw;
  try {
    raw = new Uint8Array(zlib.inflateSync(Buffer.concat(idats.map((c) => c.data))));
  } catch {
    return false;
  }
  switch (rng.below(4)) {
    case 0: flipBytes(raw, rng); break; // samples or filter bytes
    case 1: raw = raw.slice(0, rng.below(raw.length + 1)); break; // too little
    case 2: raw = Uint8Array.from([...raw, ...raw.slice(0, 1 + rng.below(64))]); break; // too much
    default: break; // the same samples, otherwise compressed
  }
  const stream = new Uint8Array(zlib.deflateSync(raw, {
    level: rng.below(10), windowBits: 8 + rng.below(8), memLevel: 1 + rng.below(9), strategy: rng.below(5),
  }));
  const first = png.chunks.indexOf(idats[0]);
  png.chunks = png.chunks.filter((c) => typeName(c) !== 'IDAT');
  // In one chunk, or cut in pieces (some of them empty).
  const pieces = [];
  for (let at = 0; at < stream.length;) {
    const size = rng.chance(0.5) ? stream.length - at : rng.below(stream.length - at + 1);
    pieces.push(chunk('IDAT', stream.subarray(at, at + size)));
    at += size;
  }
  png.chunks.splice(first, 0, ...pieces);
  return true;
}

function step(png, rng, others) {
  const { chunks } = png;
  const any = () => rng.below(chunks.length);
  switch (rng.below(12)) {
    case 0: { // bytes of a chunk changed, the CRC most often made right
      if (!chunks.length) return;
      const c = chunks[any()];
      flipBytes(c.data, rng);
      if (rng.chance(0.8)) fix(c);
      return;
    }
    case 1: // a chunk again, somewhere
      if (chunks.length) chunks.splice(rng.below(chunks.length + 1), 0, copyOf(chunks[any()]));
      return;
    case 2: { // a chunk moved
      if (!chunks.length) return;
      const [c] = chunks.splice(any(), 1);
      chunks.splice(rng.below(chunks.length + 1), 0, c);
      return;
    }
    case 3: // a chunk dropped
      if (chunks.length) chunks.splice(any(), 1);
      return;
    case 4: { // a chunk of another type
      if (!chunks.length) return;
      const c = chunks[any()];
      c.type = Uint8Array.from(rng.pick(TYPES), (ch) => ch.charCodeAt(0));
      if (rng.chance(0.9)) fix(c);
      return;
    }
    case 5: { // a chunk of another file
      const other = rng.pick(others).chunks;
      if (other.length) chunks.splice(rng.below(chunks.length + 1), 0, copyOf(other[rng.below(other.length)]));
      return;
    }
    case 6: { // a chunk longer or shorter
      if (!chunks.length) return;
      const c = chunks[any()];
      const size = Math.max(0, c.data.length + rng.below(9) - 4);
      const data = new Uint8Array(size);
      data.set(c.data.subarray(0, size));
      for (let i = c.data.length; i < size; i++) data[i] = rng.below(256);
      c.data = data;
      if (rng.chance(0.9)) fix(c);
      return;
    }
    case 7: // a CRC made wrong
      if (chunks.length) chunks[any()].crc ^= 1 << rng.below(32);
      return;
    case 8: { // IHDR's fields, small changes with the CRC made right
      const c = chunks.find((x) => typeName(x) === 'IHDR');
      if (!c || c.data.length < 13) return;
      const field = rng.below(5);
      if (field < 2) c.data[3 + 4 * field] = Math.max(0, c.data[3 + 4 * field] + rng.below(5) - 2);
      else c.data[6 + field] = rng.pick(field === 2 ? [1, 2, 4, 8, 16, 3] : field === 3 ? [0, 2, 3, 4, 6, 1] : [0, 1, 2]);
      fix(c);
      return;
    }
    case 9: // the image data inflated, changed and deflated again
      rewriteImageData(png, rng);
      return;
    case 10: { // an IDAT split, another chunk between the halves
      const at = chunks.findIndex((x) => typeName(x) === 'IDAT');
      if (at < 0) return;
      const c = chunks[at];
      const cut = rng.below(c.data.length + 1);
      const halves = [chunk('IDAT', c.data.subarray(0, cut)), chunk('IDAT', c.data.subarray(cut))];
      const between = rng.chance(0.5) ? [chunk(rng.pick(['tEXt', 'tRNS', 'PLTE', 'IEND', 'abCD']), [rng.below(256)])] : [];
      chunks.splice(at, 1, halves[0], ...between, halves[1]);
      return;
    }
    default: // every CRC made right (undoing a wrong one)
      for (const c of chunks) if (!crcRight(c)) fix(c);
  }
}

// A mutant of the file at index in seeds (parsed with parsePng).
export function mutate(seeds, index, rng) {
  const seed = seeds[index];
  const png = { head: seed.head, chunks: seed.chunks.map(copyOf), trailing: seed.trailing };
  for (let n = 1 + rng.below(3); n > 0; n--) step(png, rng, seeds);
  let bytes = writePng(png);
  // Now and then the whole file: bytes flipped anywhere, or cut short.
  if (rng.chance(0.1)) flipBytes(bytes, rng);
  if (rng.chance(0.05)) bytes = bytes.subarray(0, rng.below(bytes.length + 1));
  return bytes;
}

export const parseSeeds = (files) => files.map((bytes) => parsePng(bytes));
