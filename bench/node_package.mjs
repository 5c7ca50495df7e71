// SPDX-License-Identifier: MIT
// Times the npm package's decode and encode in node, for xbm_bench:
//   node node_package.mjs PACKAGE_DIR LOAD.xbm SAVED.xbm REPETITIONS
// decode of LOAD.xbm's bytes, and encode of SAVED.xbm's pixels, which must
// give SAVED.xbm's bytes again (fltSave wrote it, naming the image after
// the file). Prints "decode SECONDS" and "encode SECONDS", the fastest
// repetition of each, after one untimed run.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

const [packageDir, loadPath, savedPath, repetitionText] = process.argv.slice(2);
const repetitions = Number(repetitionText);
const xbm = await import(pathToFileURL(path.join(path.resolve(packageDir), 'index.js')).href);

function fastest(operation) {
  operation();
  let best = Infinity;
  for (let i = 0; i < repetitions; ++i) {
    const start = performance.now();
    operation();
    best = Math.min(best, performance.now() - start);
  }
  return best / 1000;
}

const loadBytes = new Uint8Array(readFileSync(loadPath));
const decodeSeconds = fastest(() => xbm.decode(loadBytes));

const saved = new Uint8Array(readFileSync(savedPath));
const image = xbm.decode(saved);
const name = path.basename(savedPath);
const text = xbm.encode(image, { name });
if (Buffer.compare(Buffer.from(text), Buffer.from(saved)) !== 0) {
  console.error(`encode does not give ${savedPath} again`);
  process.exit(1);
}
const encodeSeconds = fastest(() => xbm.encode(image, { name }));
console.log(`decode ${decodeSeconds}`);
console.log(`encode ${encodeSeconds}`);
