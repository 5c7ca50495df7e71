// SPDX-License-Identifier: MIT
// Runs a WASI command module under node, as CMake's emulator:
//   node run_wasi.mjs PROGRAM.wasm [ARG...]
// The program sees the current folder, the source tree and the X11 bitmaps
// under their own paths, and $TMPDIR; XBM_WASI_PREOPENS (colon-separated)
// adds more.
// The exit status is the program's.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import process from 'node:process';

// WASI is still flagged experimental in node 20; its warning would only
// clutter every test's output.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const [program, ...args] = process.argv.slice(2);
const sourceTree = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const folders = [process.cwd(), sourceTree, '/usr/include/X11/bitmaps', path.dirname(path.resolve(program))];
// The tests' scratch folders are made there.
if (process.env.TMPDIR) folders.push(path.resolve(process.env.TMPDIR));
for (const extra of (process.env.XBM_WASI_PREOPENS ?? '').split(':'))
  if (extra !== '') folders.push(path.resolve(extra));
const preopens = {};
for (const folder of folders) preopens[folder] = folder;

const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: process.env, preopens, returnOnExit: true });
const imports = wasi.getImportObject();
// Node 20 crashed (SIGSEGV) at the exit of a test program whose memory had
// grown to some hundreds of MiB when the program called its WASI functions
// directly; through a JavaScript function of ours each, it does not.
const calls = imports.wasi_snapshot_preview1;
for (const [name, call] of Object.entries(calls)) calls[name] = (...args) => call(...args);
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, imports);
process.exitCode = wasi.start(instance);
