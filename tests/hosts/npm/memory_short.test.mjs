// SPDX-License-Identifier: MIT
// Memory that runs out is an XbmError in the tool's words, whichever
// allocation finds none (the input's copy, the module's buffers, the
// reactor's C++ objects), and the package serves the next call as before.
// The package's memory is grown to its limit first, so that only what its
// heap already holds is left: about 8 MiB, from a call made before. In a
// file of its own, as the memory stays grown for the process.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { growMemoryToItsLimit, xbm } from './support.mjs';

const small = new TextEncoder().encode('#define a_width 9\n#define a_height 1\nstatic char a_bits[] = { 0x01, 0x01 };\n');
const blank = { width: 8, height: 1, data: new Uint8Array(1) };
const mebibyteOfRows = { width: 8 * 1024, height: 1024, data: new Uint8Array(1024 * 1024) };

// The statuses that say memory ran out: a row buffer's, a text buffer's.
function isMemoryFailure(error) {
  return error instanceof xbm.XbmError && (error.code === -1 || error.code === -3) &&
    /^not enough memory/.test(error.message);
}

test('a call whose memory runs out fails with an XbmError, and the next call is served', () => {
  // Its text and rows, some 8 MiB, are freed again: the heap that is left.
  const text = xbm.encode(mebibyteOfRows);
  growMemoryToItsLimit();
  const cases = [
    // The input's copy finds no room.
    ['decode of more text than the heap holds', () => xbm.decode(new Uint8Array(16 * 1024 * 1024)), null],
    // The input fits, the rows written do not.
    ['encode of 8000 x 8000', () => xbm.encode({ width: 8000, height: 8000, data: new Uint8Array(8000 * 1000) }),
      null],
    // The input fits, the C++ copy of the name beside it does not: the
    // reactor traps, and the package recovers.
    ['encode under a name of 5 MiB', () => xbm.encode(blank, { name: 'n'.repeat(5 * 1024 * 1024) }), null],
    // What fits is read and written as ever.
    ['decode of the 7 MiB text', () => xbm.decode(text).data, mebibyteOfRows.data],
    ['encode of the mebibyte of rows', () => xbm.encode(mebibyteOfRows), text],
  ];
  for (const [label, call, result] of cases) {
    if (result === null) assert.throws(call, isMemoryFailure, label);
    else assert.deepEqual(call(), result, label);
    assert.deepEqual(xbm.decode(small).data, new Uint8Array([0x80, 0x80]), `the call after: ${label}`);
  }
});
