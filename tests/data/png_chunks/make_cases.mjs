// SPDX-License-Identifier: MIT
// Writes the made cases of this folder: small PNG files, each breaking or
// bending one rule of which chunks a PNG reader takes, in which order
// (README.md lists them). The other files here are kept as they were found.
//
//   node tests/data/png_chunks/make_cases.mjs [DIR]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { SIGNATURE, be16, chunk, deflate, ihdr, writePng } from '../../../fuzz/png/png_chunks.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const dir = process.argv[2] || here;

const iend = () => chunk('IEND');
const idat = (raw) => chunk('IDAT', deflate(raw));
const bad = (type, data) => {
  const c = chunk(type, data);
  c.crc = (c.crc ^ 1) >>> 0;
  return c;
};
const text = (words) => chunk('tEXt', Array.from(`note\0${words}`, (c) => c.charCodeAt(0)));

// Four pixels a row: black, next to black, mid-grey and white, so that a
// key or an alpha on any of them shows.
const grey = ihdr(4, 1, 8, 0);
const greyRow = [0, 0x00, 0x05, 0x80, 0xff];
const rgb = ihdr(4, 1, 8, 2);
const rgbRow = [0, 0, 0, 0, 5, 5, 5, 200, 200, 200, 255, 255, 255];
const palette = ihdr(4, 1, 8, 3);
const paletteRow = [0, 0, 1, 2, 3];
const plte = chunk('PLTE', [0, 0, 0, 5, 5, 5, 200, 200, 200, 255, 255, 255]);
// 4-bit indices 0, 1, 2 and 15: a PLTE of 20 entries is cut to the 16 the
// depth reaches, and a tRNS is held to those.
const palette4 = ihdr(4, 1, 4, 3);
const palette4Row = [0, 0x01, 0x2f];
const plte20 = chunk('PLTE', Array.from({ length: 60 }, (_, i) => (Math.floor(i / 3) === 15 ? 0 : 200)));
const greyAlpha = ihdr(4, 1, 8, 4);
const greyAlphaRow = [0, 0, 255, 5, 255, 128, 255, 255, 255];
const grey4 = ihdr(4, 1, 4, 0);
const grey4Row = [0, 0x07, 0x8f];

// Rows of no filter and samples that do not compress, the same every time.
function noise(rows, rowLength) {
  const raw = [];
  let state = 12345;
  for (let y = 0; y < rows; y++) {
    raw.push(0);
    for (let x = 1; x < rowLength; x++) {
      state = (state * 1103515245 + 12345) % 2147483648;
      raw.push(state >> 23);
    }
  }
  return raw;
}

const cases = {
  // tRNS of a grey image: two bytes, or none.
  grey_trns_key: [grey, chunk('tRNS', be16(5)), idat(greyRow), iend()],
  grey_trns_0_bytes: [grey, chunk('tRNS', []), idat(greyRow), iend()],
  grey_trns_3_bytes: [grey, chunk('tRNS', [0, 5, 0]), idat(greyRow), iend()],
  grey_trns_then_plte: [grey, chunk('tRNS', be16(5)), plte, idat(greyRow), iend()],
  grey4_trns_key_beyond_depth: [grey4, chunk('tRNS', be16(0x17)), idat(grey4Row), iend()],
  // A tRNS that is dropped does not count as the first: the next is taken.
  grey_trns_bad_then_good: [grey, chunk('tRNS', [0, 5, 0, 0]), chunk('tRNS', be16(5)), idat(greyRow), iend()],
  grey_trns_bad_crc_then_good: [grey, bad('tRNS', be16(0)), chunk('tRNS', be16(5)), idat(greyRow), iend()],
  // RGB: six bytes.
  rgb_trns_key: [rgb, chunk('tRNS', be16(5, 5, 5)), idat(rgbRow), iend()],
  rgb_trns_2_bytes: [rgb, chunk('tRNS', be16(5)), idat(rgbRow), iend()],
  rgb_trns_bad_crc: [rgb, bad('tRNS', be16(5, 5, 5)), idat(rgbRow), iend()],
  // A suggested palette after the key: libpng cancels the key's count but
  // keeps it, and the tool uses what png_get_tRNS gives.
  rgb_trns_then_plte: [rgb, chunk('tRNS', be16(5, 5, 5)), plte, idat(rgbRow), iend()],
  rgb_plte_then_trns: [rgb, plte, chunk('tRNS', be16(5, 5, 5)), idat(rgbRow), iend()],
  // With an alpha channel no tRNS is taken.
  grey_alpha_trns: [greyAlpha, chunk('tRNS', be16(5)), idat(greyAlphaRow), iend()],
  // A palette's: 1 to as many bytes as the palette has entries, after PLTE.
  palette_trns_alpha: [palette, plte, chunk('tRNS', [255, 0]), idat(paletteRow), iend()],
  palette_trns_0_bytes: [palette, plte, chunk('tRNS', []), idat(paletteRow), iend()],
  palette_trns_as_long_as_plte: [palette, plte, chunk('tRNS', [255, 0, 255, 0]), idat(paletteRow), iend()],
  palette_trns_longer_than_plte: [palette, plte, chunk('tRNS', [255, 0, 255, 0, 0]), idat(paletteRow), iend()],
  palette_trns_before_and_after_plte: [palette, chunk('tRNS', [0]), plte, chunk('tRNS', [255, 0]),
    idat(paletteRow), iend()],
  palette_trns_bad_crc: [palette, plte, bad('tRNS', [255, 0]), idat(paletteRow), iend()],
  palette_two_trns: [palette, plte, chunk('tRNS', [255, 0]), chunk('tRNS', [0]), idat(paletteRow), iend()],
  palette4_plte_cut_trns_16: [palette4, plte20, chunk('tRNS', Array(16).fill(0)), idat(palette4Row), iend()],
  palette4_plte_cut_trns_17: [palette4, plte20, chunk('tRNS', Array(17).fill(0)), idat(palette4Row), iend()],
  palette_trns_after_idat: [palette, plte, idat(paletteRow), chunk('tRNS', [0]), iend()],

  // PLTE: one, before IDAT, of whole entries, at most 256 (at most 2^depth
  // kept); a palette image has one.
  palette_two_plte: [palette, plte, plte, idat(paletteRow), iend()],
  palette_plte_bad_crc: [palette, bad('PLTE', plte.data), idat(paletteRow), iend()],
  palette_plte_0_bytes: [palette, chunk('PLTE', []), idat(paletteRow), iend()],
  palette_plte_not_whole_entries: [palette, chunk('PLTE', plte.data.subarray(0, 11)), idat(paletteRow), iend()],
  palette_plte_after_idat_too: [palette, plte, idat(paletteRow), chunk('PLTE', [255, 255, 255]), iend()],
  grey_plte: [grey, plte, idat(greyRow), iend()],
  grey_plte_0_bytes: [grey, chunk('PLTE', []), idat(greyRow), iend()],
  rgb_plte_0_bytes: [rgb, chunk('PLTE', []), idat(rgbRow), iend()],
  grey_two_plte: [grey, plte, plte, idat(greyRow), iend()],
  grey_plte_bad_crc: [grey, bad('PLTE', plte.data), idat(greyRow), iend()],
  rgb_plte_257_entries: [rgb, chunk('PLTE', Array(771).fill(7)), idat(rgbRow), iend()],
  rgb_plte_not_whole_entries: [rgb, chunk('PLTE', [1, 2]), idat(rgbRow), iend()],

  // IHDR once, before every chunk libpng knows, and of 13 bytes; a chunk
  // it does not know may come first. IEND after IDAT.
  text_before_ihdr: [text('first'), grey, idat(greyRow), iend()],
  unknown_ancillary_before_ihdr: [chunk('abCD', [1]), grey, idat(greyRow), iend()],
  idat_before_ihdr: [chunk('IDAT', [1]), grey, idat(greyRow), iend()],
  ihdr_14_bytes: [chunk('IHDR', [...grey.data, 0]), idat(greyRow), iend()],
  ihdr_filter_method_64: [(() => {
    const c = ihdr(4, 1, 8, 2);
    c.data[11] = 64;
    return chunk('IHDR', c.data);
  })(), idat(rgbRow), iend()],
  ihdr_after_plte: [palette, plte, palette, idat(paletteRow), iend()],
  iend_before_idat: [grey, iend(), idat(greyRow), iend()],
  no_idat: [grey, iend()],

  // Chunks the readers do not know: a critical one is refused where it is
  // read; an ancillary one with a bad CRC is dropped.
  unknown_critical_before_idat: [grey, chunk('ABCD', [1]), idat(greyRow), iend()],
  unknown_ancillary_bad_crc: [grey, bad('abCD', [1]), idat(greyRow), iend()],
  chunk_type_not_letters: [grey, chunk('t#XT', [1]), idat(greyRow), iend()],

  // The image data: IDAT after IDAT until the zlib stream ends; what
  // follows the last row is not read.
  idat_empty_between: [grey, ...(() => {
    const z = deflate(greyRow);
    return [chunk('IDAT', z.subarray(0, 4)), chunk('IDAT', []), chunk('IDAT', z.subarray(4))];
  })(), iend()],
  idat_bad_crc: [grey, bad('IDAT', deflate(greyRow)), iend()],
  idat_checksum_wrong: [grey, (() => {
    const z = deflate(greyRow);
    z[z.length - 1] ^= 1;
    return chunk('IDAT', z);
  })(), iend()],
  idat_checksum_wrong_in_next_idat: [grey, ...(() => {
    const z = deflate(greyRow);
    z[z.length - 1] ^= 1;
    return [chunk('IDAT', z.subarray(0, z.length - 4)), chunk('IDAT', z.subarray(z.length - 4))];
  })(), iend()],
  idat_checksum_cut: [grey, chunk('IDAT', deflate(greyRow).subarray(0, -1)), iend()],
  idat_only_empty: [grey, chunk('IDAT', []), iend()],
  filter_type_5: [grey, idat([5, ...greyRow.slice(1)]), iend()],
  // More than the 8192 bytes libpng reads at a time: the stream's end, and
  // its checksum, come in a later piece of the same chunk.
  rgb_noise_long_idat: [ihdr(64, 48, 8, 2), chunk('IDAT', deflate(noise(48, 1 + 64 * 3))), iend()],
  idat_too_much_data: [grey, idat([...greyRow, ...greyRow]), iend()],
  idat_stream_ends_then_more_idat: [grey, idat(greyRow), text('between'), chunk('IDAT', [1, 2, 3]), iend()],
  unknown_critical_after_idat: [grey, idat(greyRow), chunk('ABCD', [1]), iend()],
  iend_bad_crc: [grey, idat(greyRow), bad('IEND', [])],
  no_iend: [grey, idat(greyRow)],
};

fs.mkdirSync(dir, { recursive: true });
for (const [name, chunks] of Object.entries(cases))
  fs.writeFileSync(path.join(dir, `${name}.png`), writePng({ head: SIGNATURE, chunks }));
// The file ends in the middle of the chunk after the image data.
{
  const whole = writePng({ head: SIGNATURE, chunks: [grey, idat(greyRow), iend()] });
  fs.writeFileSync(path.join(dir, 'cut_after_idat.png'), whole.subarray(0, whole.length - 6));
}
console.log(`${Object.keys(cases).length + 1} cases written to ${dir}`);
