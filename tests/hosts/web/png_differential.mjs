// SPDX-License-Identifier: MIT
// The page's PNG reader against libpng on mutants of the PNG fixtures
// (fuzz/png/mutate.mjs), for a fixed time or count: every mutant must get
// libpng's answer (png_answer.mjs). A mutant that does not is written to
// the output folder, to become a file of tests/data/png_chunks/ once the
// reader is mended; the run then fails.
//
//   node tests/hosts/web/png_differential.mjs --libpng PATH --out DIR
//        [--seconds 60] [--count N] [--seed 1]
//
// Mutant i of a seed is the same on every machine (its own random stream),
// so that --seed S --first i --count 1 makes it again.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { mutate, parseSeeds, random } from '../../../fuzz/png/mutate.mjs';
import { libpngAnswers, pageAnswer, sameAnswer } from './png_answer.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const { values: options } = parseArgs({
  options: {
    libpng: { type: 'string' },
    out: { type: 'string' },
    seconds: { type: 'string', default: '60' },
    count: { type: 'string', default: String(Number.MAX_SAFE_INTEGER) },
    first: { type: 'string', default: '0' },
    seed: { type: 'string', default: '1' },
  },
});
if (!options.libpng || !options.out) {
  console.error('usage: png_differential.mjs --libpng PATH --out DIR [--seconds N] [--count N] [--seed S]');
  process.exit(2);
}
const seed = Number(options.seed);
const until = Date.now() + Number(options.seconds) * 1000;
const last = Number(options.first) + Number(options.count);

const folders = ['tests/data/png_chunks', 'tests/hosts/xbmtool/images/png'];
const files = folders.flatMap((folder) => fs.readdirSync(path.join(top, folder))
  .filter((name) => name.endsWith('.png')).sort().map((name) => path.join(top, folder, name)));
const seeds = parseSeeds(files.map((file) => new Uint8Array(fs.readFileSync(file))));

const libpng = libpngAnswers(options.libpng);
let compared = 0;
let differ = 0;
const kinds = { image: 0, refused: 0 };
const BATCH = 64;
for (let i = Number(options.first); i < last && Date.now() < until;) {
  const batch = [];
  for (; batch.length < BATCH && i < last; i++) {
    const rng = random((seed * 0x9e3779b1 + i * 0x85ebca6b) >>> 0);
    const bytes = mutate(seeds, rng.below(seeds.length), rng);
    batch.push({ i, bytes, want: libpng.ask(bytes) });
  }
  for (const { i: n, bytes, want } of batch) {
    let got;
    try {
      got = await pageAnswer(bytes);
    } catch (error) {
      got = `threw ${error.stack}`;
    }
    const answer = await want;
    compared++;
    kinds[answer.startsWith('image') ? 'image' : 'refused']++;
    if (sameAnswer(got, answer)) continue;
    differ++;
    fs.mkdirSync(options.out, { recursive: true });
    const file = path.join(options.out, `seed${seed}-${n}.png`);
    fs.writeFileSync(file, bytes);
    if (differ <= 20) console.log(`DIFFER ${file}\n  page:   ${got.slice(0, 400)}\n  libpng: ${answer.slice(0, 400)}`);
  }
}
await libpng.close();
console.log(`png differential (page against libpng): ${compared} mutants of ${seeds.length} files, seed ${seed}: ` +
  `${kinds.image} read, ${kinds.refused} refused by libpng; ${differ} differ`);
process.exit(differ === 0 ? 0 : 1);
