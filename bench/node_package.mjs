// SPDX-License-Identifier: MIT
// Times the npm package's decode and encode in node, for xbm_bench:
//   node node_package.mjs PACKAGE_DIR LOAD.xbm SAVED.xbm REPETITIONS
// decode of LOAD.xbm's bytes, and encode of SAVED.xbm's pixels, which must
// give SAVED.xbm's bytes again (fltSave wrote it, naming the image after
// the file). Prints "decode SECONDS" and "encode SECONDS", the fastest
// repetition of each, after one untimed run; then "decode-inside" and
// "encode-inside", the same work with the result left in the WebAssembly
// memory instead of copied out into a new Uint8Array, which for 56 MB of
// text is most of encode's time (fresh pages, each written once).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

const [packageDir, loadPath, savedPath, repetitionText] = process.argv.slice(2);
const repetitions = Number(repetitionText);
// The package's exports, caught as it instantiates, for the second pair.
let raw = null;
const instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = async (...args) => {
  const made = await instantiate(...args);
  raw ??= made.instance.exports;
  return made;
};
const xbm = await import(pathToFileURL(path.join(path.resolve(packageDir), 'index.js')).href);
WebAssembly.instantiate = instantiate;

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

// The same calls as the package makes, but for the copy of the result.
function inside(parts, call) {
  const length = parts.reduce((sum, part) => sum + part.length, 0);
  let at = raw.xbm_input(length);
  for (const part of parts) {
    new Uint8Array(raw.memory.buffer, at, part.length).set(part);
    at += part.length;
  }
  if (call() !== 1) throw new Error('the module refused the input');
  raw.xbm_release();
}
const nameBytes = new TextEncoder().encode(name);
console.log(`decode-inside ${fastest(() => inside([loadBytes], raw.xbm_decode))}`);
console.log(`encode-inside ${fastest(() =>
  inside([nameBytes, image.data], () => raw.xbm_encode(image.width, image.height, 0, nameBytes.length)))}`);
