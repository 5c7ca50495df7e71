// SPDX-License-Identifier: MIT
// The page's PNG reader against libpng, in node: every file of
// tests/data/png_chunks/ (chunks repeated, dropped, misplaced, damaged)
// and tests/hosts/xbmtool/images/png/ (every colour type, depth and
// interlace) gives the header, palette, tRNS, samples and 1-bit pixels that
// libpng gives the tool, or is refused where libpng refuses it.
//
//   XBM_LIBPNG_ANSWER=PATH node --test tests/hosts/web/png_reader.test.mjs
//
// PATH is the libpng_answer program (fuzz/png/), which ctest builds.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { SIGNATURE, chunk, deflate, ihdr, writePng } from '../../../fuzz/png/png_chunks.mjs';
import { libpngAnswers, pageAnswer, sameAnswer } from './png_answer.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const program = process.env.XBM_LIBPNG_ANSWER;
assert.ok(program && fs.existsSync(program), 'XBM_LIBPNG_ANSWER names the libpng_answer program');

const folders = ['tests/data/png_chunks', 'tests/hosts/xbmtool/images/png'];
const files = folders.flatMap((folder) => fs.readdirSync(path.join(top, folder))
  .filter((name) => name.endsWith('.png')).sort().map((name) => path.join(folder, name)));

test('every file is read, or refused, as libpng reads it', async () => {
  const libpng = libpngAnswers(program);
  const kinds = { image: 0, refused: 0 };
  const differ = [];
  for (const file of files) {
    const bytes = new Uint8Array(fs.readFileSync(path.join(top, file)));
    const [want, got] = await Promise.all([libpng.ask(bytes), pageAnswer(bytes)]);
    kinds[want.split(' ')[0]]++;
    if (!sameAnswer(got, want)) differ.push(`${file}\n  page:   ${got.slice(0, 300)}\n  libpng: ${want.slice(0, 300)}`);
  }
  await libpng.close();
  assert.deepEqual(differ, []);
  // Both folders read, with files of both kinds.
  assert.ok(files.length >= 110 && kinds.image >= 80 && kinds.refused >= 15, JSON.stringify(kinds));
});

// libpng's limit on a chunk's length is a warning, not a refusal: a tEXt
// of more than 8 000 000 bytes before the image data is skipped.
test('a long ancillary chunk is skipped as libpng skips it', async () => {
  const bytes = writePng({
    head: SIGNATURE,
    chunks: [ihdr(4, 1, 8, 0), chunk('tEXt', new Uint8Array(8_000_001)), chunk('IDAT', deflate([0, 0, 5, 128, 255])),
      chunk('IEND')],
  });
  const libpng = libpngAnswers(program);
  const want = await libpng.ask(bytes);
  await libpng.close();
  assert.match(want, /^image /);
  assert.equal(await pageAnswer(bytes), want);
});
