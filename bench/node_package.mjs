// SPDX-License-Identifier: MIT
// Times the npm package's decode and encode in node, for xbm_bench:
//   node node_package.mjs PACKAGE_DIR LOAD.xbm SAVED.xbm REPETITIONS
// PACKAGE_DIR is the package's folder as npm pack takes it: its
// package.json and the files that lists. The package is imported through
// the entry point its package.json names, and only its exported decode and
// encode are called, as its users call them, so that the figures follow
// whatever the package does underneath.
//
// decode(bytes) of LOAD.xbm's bytes, and encode(image, { name }) of
// SAVED.xbm's pixels, which must give SAVED.xbm's bytes again (fltSave
// wrote it, naming the image after the file). Prints "decode SECONDS" and
// "encode SECONDS", the fastest repetition of each, after one untimed run;
// then "decode-copy" and "encode-copy": the same for a copy of each call's
// result into a new Uint8Array (slice), timed alone on the result it gave:
// about what copying a result of that size out of the WebAssembly memory
// costs, which for 56 MB of text (fresh pages, each written once) is much
// of encode's time. A failure is one line on standard error, the exit status 1.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

function fail(words) {
  console.error(`node_package.mjs: ${words}`);
  process.exit(1);
}

// The module file that `import ... from 'xbmflt'` loads in node: exports
// ".", else exports itself, else main, with the node, import or default
// condition of a conditional export.
function entryPoint(manifest) {
  let entry = manifest.exports?.['.'] ?? manifest.exports ?? manifest.main ?? 'index.js';
  while (entry !== null && typeof entry === 'object')
    entry = entry.node ?? entry.import ?? entry.default ?? null;
  return typeof entry === 'string' ? entry : null;
}

async function importPackage(packageDir) {
  const manifestPath = path.join(packageDir, 'package.json');
  if (!existsSync(manifestPath))
    fail(`no package in ${packageDir}: no package.json (scripts/build-wasm.sh makes it)`);
  const manifest = JSON.parse(readFileSync(manifestPath, 'utf8'));
  // The files it names plainly; a pattern is left to npm.
  const missing = (manifest.files ?? [])
    .filter((file) => !/[*?[\]{}!]/.test(file))
    .filter((file) => !existsSync(path.join(packageDir, file)));
  if (missing.length > 0)
    fail(`the package in ${packageDir} lacks ${missing.join(', ')} (scripts/build-wasm.sh makes it)`);
  const entry = entryPoint(manifest);
  if (entry === null) fail(`${manifestPath} names no entry point for node`);
  const xbm = await import(pathToFileURL(path.join(packageDir, entry)).href);
  for (const name of ['decode', 'encode'])
    if (typeof xbm[name] !== 'function') fail(`the package in ${packageDir} exports no ${name} function`);
  return xbm;
}

const [packageArgument, loadPath, savedPath, repetitionText] = process.argv.slice(2);
const repetitions = Number(repetitionText);
if (packageArgument === undefined || savedPath === undefined || !Number.isSafeInteger(repetitions) ||
    repetitions < 1)
  fail('usage: node node_package.mjs PACKAGE_DIR LOAD.xbm SAVED.xbm REPETITIONS');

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

try {
  const { decode, encode } = await importPackage(path.resolve(packageArgument));

  const loadBytes = new Uint8Array(readFileSync(loadPath));
  const decodeSeconds = fastest(() => decode(loadBytes));
  const decoded = decode(loadBytes).data;

  const saved = new Uint8Array(readFileSync(savedPath));
  const image = decode(saved);
  const name = path.basename(savedPath);
  const text = encode(image, { name });
  if (!(text instanceof Uint8Array) || Buffer.compare(Buffer.from(text), Buffer.from(saved)) !== 0)
    fail(`encode does not give ${savedPath} again`);
  const encodeSeconds = fastest(() => encode(image, { name }));

  console.log(`decode ${decodeSeconds}`);
  console.log(`encode ${encodeSeconds}`);
  console.log(`decode-copy ${fastest(() => decoded.slice())}`);
  console.log(`encode-copy ${fastest(() => text.slice())}`);
} catch (error) {
  fail(error?.message ?? String(error));
}
