// SPDX-License-Identifier: MIT
// What the package's tests share: the package under test, its WebAssembly
// memory, the native xbmtool to compare with, and the test files.
//
// XBMFLT_PACKAGE: the package's folder (an installed node_modules/xbmflt,
// say); by default the one the wasm32 build made, build-wasm32/npm.
// XBMTOOL: the native tool; by default build/xbmtool.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const sourceTree = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const packageDir = path.resolve(process.env.XBMFLT_PACKAGE ?? path.join(sourceTree, 'build-wasm32/npm'));
export const xbmtool = path.resolve(process.env.XBMTOOL ?? path.join(sourceTree, 'build/xbmtool'));

// The package's memory, caught as it instantiates: its API has no way to
// it, and should not.
let memory = null;
const instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = async (...args) => {
  const made = await instantiate(...args);
  memory ??= made.instance.exports.memory;
  return made;
};
export const xbm = await import(pathToFileURL(path.join(packageDir, 'index.js')).href);
WebAssembly.instantiate = instantiate;
if (memory === null) throw new Error(`no WebAssembly memory seen while importing ${packageDir}`);

export function memoryBytes() {
  return memory.buffer.byteLength;
}

// Grows the package's memory as far as it will go, so that the package's
// next allocation beyond what its heap already holds finds none.
export function growMemoryToItsLimit() {
  for (let pages = 65536; pages > 0;) {
    try {
      memory.grow(pages);
    } catch {
      pages >>= 1;
    }
  }
  return memoryBytes();
}

function filesIn(folder, keep = () => true) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder)
    .map((name) => path.join(folder, name))
    .filter((file) => statSync(file).isFile() && keep(file))
    .sort();
}

function filesUnder(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true })
    .map((name) => path.join(folder, name))
    .filter((file) => statSync(file).isFile() && !file.endsWith('README.md'))
    .sort();
}

// Files that read: the project's good files and the X11 bitmap collection.
export const goodFiles = [
  ...filesIn(path.join(sourceTree, 'tests/data/good'), (file) => file.endsWith('.xbm')),
  ...filesIn('/usr/include/X11/bitmaps'),
];

// Files made to break readers: the bad files, the fuzz corpus, the crashers.
export const hostileFiles = [
  ...filesIn(path.join(sourceTree, 'tests/data/bad'), (file) => !file.endsWith('MANIFEST')),
  ...filesIn(path.join(sourceTree, 'fuzz/corpus/read')),
  ...filesUnder(path.join(sourceTree, 'tests/data/crashers')),
];

export function readBytes(file) {
  return new Uint8Array(readFileSync(file));
}

// xbmtool ARGS, with input on standard input when given.
export function runTool(args, input) {
  const run = spawnSync(xbmtool, args, { input, maxBuffer: 1 << 30 });
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString() };
}

// The hint xbmtool adds where its --lenient would read the file; the
// package has no such option and gives the words without it.
const lenientHint = "; --lenient reads it as netpbm's xbmtopbm does";

// What xbmtool's failure line for file says: "xbmtool: FILE: WORDS
// (FLT_ERR_..., -37)".
export function failureOf(file, stderr) {
  const prefix = `xbmtool: ${file}: `;
  const found = /^(.*) \((FLT_[A-Z_]+), (-?\d+)\)\n?$/s.exec(stderr);
  if (!found || !found[1].startsWith(prefix)) return null;
  let words = found[1].slice(prefix.length);
  if (words.endsWith(lenientHint)) words = words.slice(0, -lenientHint.length);
  return { words, status: found[2], code: Number(found[3]) };
}

// What xbmtool info --format tsv says of file.
export function toolInfo(file) {
  const run = runTool(['info', '--format', 'tsv', file]);
  // file, width, height, element size, status, then the hot spot's x and y.
  const fields = run.stdout.toString().replace(/\n$/, '').split('\t');
  const status = fields[4];
  if (status !== 'FLT_SUCCESS') return { failure: failureOf(file, run.stderr), stderr: run.stderr };
  return { width: Number(fields[1]), height: Number(fields[2]), elementBits: Number(fields[3]) };
}

// A PBM P4 file's size and raster.
export function parsePbm(bytes) {
  const text = Buffer.from(bytes.subarray(0, 64)).toString('latin1');
  const header = /^P4\s+(\d+)\s+(\d+)\s/.exec(text);
  if (!header) throw new Error('not a PBM P4 file');
  return {
    width: Number(header[1]),
    height: Number(header[2]),
    data: new Uint8Array(bytes.subarray(header[0].length)),
  };
}

export function makePbm({ width, height, data }) {
  return Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), Buffer.from(data)]);
}

// What xbmtool decode FILE - gives: the picture, or the failure.
export function toolDecode(file) {
  const run = runTool(['decode', file, '-']);
  if (run.status !== 0) return { failure: failureOf(file, run.stderr), stderr: run.stderr };
  return parsePbm(run.stdout);
}

function encodeArgs({ name = 'image', invert = false, hotSpot } = {}) {
  return ['encode', '--name', name, ...(invert ? ['--invert'] : []),
    ...(hotSpot ? ['--hot-spot', `${hotSpot.x},${hotSpot.y}`] : []), '-', '-'];
}

// The XBM text that xbmtool encode writes for image.
export function toolEncode(image, options) {
  const args = encodeArgs(options);
  const run = runTool(args, makePbm(image));
  if (run.status !== 0) throw new Error(`xbmtool ${args.join(' ')} failed: ${run.stderr}`);
  return new Uint8Array(run.stdout);
}

// How xbmtool encode refuses image, from standard input, with these options.
export function toolEncodeFailure(image, options) {
  const run = runTool(encodeArgs(options), makePbm(image));
  return { status: run.status, stdout: run.stdout, failure: failureOf('standard input', run.stderr), stderr: run.stderr };
}
