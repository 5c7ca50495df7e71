// SPDX-License-Identifier: MIT
// The package's edges: what it refuses before the module is asked, and
// how the module's and xbmtool's refusals reach the caller.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { xbm } from './support.mjs';

const text = (s) => new TextEncoder().encode(s);
const tiny = text('#define t_width 3\n#define t_height 2\nstatic char t_bits[] = { 0x01, 0x06 };\n');

test('info and decode read XBM text given as bytes', () => {
  assert.deepEqual(xbm.info(tiny), { width: 3, height: 2, elementBits: 8 });
  assert.deepEqual(xbm.decode(tiny), { width: 3, height: 2, data: new Uint8Array([0x80, 0x60]) });
  const short = text('#define s_width 16\n#define s_height 1\nstatic short s_bits[] = { 0x8001 };\n');
  assert.deepEqual(xbm.info(short), { width: 16, height: 1, elementBits: 16 });
  assert.deepEqual(xbm.decode(short).data, new Uint8Array([0x80, 0x01]));
});

test('arguments that are not bytes or sizes are a TypeError', () => {
  for (const bad of [undefined, null, 'text', [1, 2], new ArrayBuffer(4)]) {
    assert.throws(() => xbm.info(bad), TypeError);
    assert.throws(() => xbm.decode(bad), TypeError);
  }
  const data = new Uint8Array(1);
  for (const image of [undefined, {}, { width: 1.5, height: 1, data }, { width: 1, height: '1', data },
    { width: 1, height: 1, data: [0] }]) {
    assert.throws(() => xbm.encode(image), TypeError);
  }
});

test('refusals are XbmErrors with the status, its value and the words', () => {
  const cases = [
    { call: () => xbm.decode(new Uint8Array(0)), status: 'FLT_ERR_BAD_CONTENT', code: -37 },
    { call: () => xbm.info(text('GIF89a')), status: 'FLT_ERR_BAD_CONTENT', code: -37 },
    { call: () => xbm.info(text('999\nDXF\n')), status: 'FLT_ERR_NOT_THIS_FORMAT', code: -9 },
    // More pixels than the text could hold: refused before rows are made.
    { call: () => xbm.decode(text('#define a_width 100000\n#define a_height 100000\nstatic char a_bits[] = {\n')),
      status: 'FLT_ERR_BAD_CONTENT', code: -37, words: /100000 x 100000 pixels, more than its \d+ bytes can hold/ },
    { call: () => xbm.encode({ width: 0, height: 1, data: new Uint8Array(0) }),
      status: 'FLT_ERR_NOT_THIS_FORMAT', code: -9, words: /0 x 1 is not a positive width and height/ },
    { call: () => xbm.encode({ width: 2 ** 40, height: 1, data: new Uint8Array(0) }),
      status: 'FLT_ERR_NOT_THIS_FORMAT', code: -9, words: /too large for XBM text/ },
    // The rows must be exactly the image's.
    { call: () => xbm.encode({ width: 9, height: 2, data: new Uint8Array(3) }),
      status: 'FLT_ERR_BAD_BUFFER', code: -34, words: /row buffer does not fit/ },
  ];
  for (const { call, status, code, words } of cases) {
    assert.throws(call, (error) => {
      assert.ok(error instanceof xbm.XbmError);
      assert.ok(error instanceof Error);
      assert.equal(error.name, 'XbmError');
      assert.equal(error.status, status);
      assert.equal(error.code, code);
      if (words) assert.match(error.message, words);
      else assert.ok(error.message.length > 0);
      return true;
    });
  }
});

test('a refusal names no xbmtool option', () => {
  // xbmtool offers --lenient for this array, named after no define; the
  // package has no such option, and its words say only what is wrong.
  const misnamed = text('#define rond_width 8\n#define rond_height 1\nstatic char cadre0_bits[] = {\n0x01};\n');
  for (const call of [() => xbm.info(misnamed), () => xbm.decode(misnamed)]) {
    assert.throws(call, (error) => {
      assert.ok(error instanceof xbm.XbmError);
      assert.equal(error.status, 'FLT_ERR_BAD_CONTENT');
      assert.match(error.message, /rond_bits, named after the first #define/);
      assert.doesNotMatch(error.message, /--lenient/);
      return true;
    });
  }
});

test('a refusal leaves the next call unharmed', () => {
  assert.throws(() => xbm.decode(text('#define')), xbm.XbmError);
  assert.deepEqual(xbm.decode(tiny).data, new Uint8Array([0x80, 0x60]));
});

test('decode and encode make a round trip', () => {
  const image = { width: 13, height: 3, data: new Uint8Array([0xab, 0xc8, 0x00, 0x00, 0xff, 0xf8]) };
  assert.deepEqual(xbm.decode(xbm.encode(image)), image);
});
