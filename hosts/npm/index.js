// SPDX-License-Identifier: MIT
// xbmflt: the XBM reader and writer of the xbmflt module, compiled to
// WebAssembly. This layer only copies bytes into the module's memory and
// results out of it; the reading, writing and checking are the module's
// and xbmtool's own code (hosts/npm/reactor.cpp in the source tree).

const wasmUrl = new URL('./xbmflt.wasm', import.meta.url);

async function wasmBytes() {
  // In node the file beside this one; in a browser, fetched from there.
  if (wasmUrl.protocol === 'file:' && typeof process === 'object' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`xbmflt: cannot load ${wasmUrl}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

// The reactor opens no file and writes nowhere; its C library links these
// three calls all the same. Each says "bad file descriptor".
const EBADF = 8;
const wasiCalls = { fd_close: () => EBADF, fd_seek: () => EBADF, fd_write: () => EBADF };

const { instance } = await WebAssembly.instantiate(await wasmBytes(), { wasi_snapshot_preview1: wasiCalls });
const wasm = instance.exports;
wasm._initialize();

const SUCCESS = 1;

export class XbmError extends Error {
  constructor(message, status, code) {
    super(message);
    this.name = 'XbmError';
    this.status = status;
    this.code = code;
  }
}

// The memory may have grown during the last call: views are made afresh.
function bytesAt(pointer, length) {
  return new Uint8Array(wasm.memory.buffer, pointer, length);
}

function cString(pointer) {
  const bytes = new Uint8Array(wasm.memory.buffer, pointer);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

function failure() {
  const code = wasm.xbm_failure_status();
  const name = wasm.xbm_status_name(code);
  return new XbmError(cString(wasm.xbm_failure_words()), name !== 0 ? cString(name) : String(code), code);
}

function checkBytes(bytes, what) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError(`xbmflt: ${what} must be a Uint8Array`);
}

// Memory that runs out is a failure like any other, in the tool's words:
// the reactor reports it as a status, or, where C++ found none (its
// allocations have no other way out), traps with xbm_memory_short set.
// After a trap the stack pointer is put back where the call found it, so
// that the instance serves the next call as the last.
const NO_MEMORY = -1;

function memoryFailure() {
  return new XbmError('not enough memory', 'FLT_ERR_ROW_MEMORY', NO_MEMORY);
}

function recovered(error, stack) {
  if (error instanceof WebAssembly.RuntimeError) {
    wasm.__stack_pointer.value = stack;
    if (wasm.xbm_memory_short() !== 0) return memoryFailure();
  }
  // The JavaScript engine's own: no buffer for the output's copy.
  if (error instanceof RangeError && /allocation failed/i.test(error.message)) return memoryFailure();
  return error;
}

// Copies the parts into the module's input, runs call, and gives what
// result makes of the outcome; the module's memory is released whatever
// happens.
function run(parts, call, result) {
  const stack = wasm.__stack_pointer.value;
  try {
    const length = parts.reduce((sum, part) => sum + part.length, 0);
    const pointer = wasm.xbm_input(length);
    if (pointer === 0) throw failure();
    let at = pointer;
    for (const part of parts) {
      bytesAt(at, part.length).set(part);
      at += part.length;
    }
    if (call() !== SUCCESS) throw failure();
    return result();
  } catch (error) {
    throw recovered(error, stack);
  } finally {
    wasm.xbm_release();
  }
}

function output() {
  return bytesAt(wasm.xbm_output(), wasm.xbm_output_size()).slice();
}

export function info(bytes) {
  checkBytes(bytes, 'bytes');
  return run([bytes], wasm.xbm_info, () => ({
    width: wasm.xbm_width(),
    height: wasm.xbm_height(),
    elementBits: wasm.xbm_element_bits(),
  }));
}

export function decode(bytes) {
  checkBytes(bytes, 'bytes');
  return run([bytes], wasm.xbm_decode, () => ({
    width: wasm.xbm_width(),
    height: wasm.xbm_height(),
    data: output(),
  }));
}

// The hot spot as the reactor takes it: -1, -1 for none. A coordinate
// below 0 is no pixel in any image, as xbmtool's --hot-spot takes none; one
// past the image the reactor refuses in the tool's words.
function hotSpotOf(hotSpot) {
  if (hotSpot === undefined || hotSpot === null) return [-1, -1];
  const { x, y } = hotSpot;
  if (!Number.isSafeInteger(x) || !Number.isSafeInteger(y) || x < 0 || y < 0)
    throw new TypeError('xbmflt: hotSpot.x and hotSpot.y must be integers of 0 or more');
  return [x, y];
}

export function encode(image, { name = 'image', invert = false, hotSpot } = {}) {
  const { width, height, data } = image ?? {};
  if (!Number.isSafeInteger(width) || !Number.isSafeInteger(height))
    throw new TypeError('xbmflt: image.width and image.height must be integers');
  checkBytes(data, 'image.data');
  const [x, y] = hotSpotOf(hotSpot);
  const nameBytes = new TextEncoder().encode(String(name));
  return run([nameBytes, data], () => wasm.xbm_encode(width, height, invert ? 1 : 0, nameBytes.length, x, y),
    output);
}
