// SPDX-License-Identifier: MIT
// Decoding an 8000 x 8000 image, the benchmark's size, holds no more than
// its text and its rows: the module reads the text through a line buffer,
// and the rows are made once, at their final size.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { memoryBytes, xbm } from './support.mjs';

// XBM text of width x height pixels, as pbmtoxbm lays it out: twelve
// values a line, a pattern that no run of values repeats.
function makeXbmText(width, height) {
  const rowBytes = Math.ceil(width / 8);
  const values = Array.from({ length: 256 }, (_, v) => ` 0x${v.toString(16).padStart(2, '0')}`);
  const count = rowBytes * height;
  const parts = [`#define big_width ${width}\n#define big_height ${height}\nstatic char big_bits[] = {\n`];
  let line = [];
  for (let i = 0; i < count; ++i) {
    line.push(values[(i * 7 + (i >> 11)) & 0xff]);
    if (line.length === 12 || i === count - 1) {
      parts.push(line.join(',') + (i === count - 1 ? '};\n' : ',\n'));
      line = [];
    }
  }
  return new TextEncoder().encode(parts.join(''));
}

test('decoding 8000 x 8000 grows memory by no more than its text and rows', () => {
  const width = 8000;
  const height = 8000;
  const text = makeXbmText(width, height);
  const rows = Math.ceil(width / 8) * height;
  const before = memoryBytes();
  const image = xbm.decode(text);
  const growth = memoryBytes() - before;
  assert.equal(image.data.length, rows);
  assert.equal(image.data[0], 0x00);
  assert.equal(image.data[1], 0xe0); // 0x07, least significant bit first
  // A mebibyte for the module's buffers and the allocator's own.
  const allowance = 1 << 20;
  assert.ok(growth <= text.length + rows + allowance,
    `grew by ${growth} bytes for ${text.length} bytes of text and ${rows} of rows`);
  // And the next decode of it reuses that memory.
  xbm.decode(text);
  assert.equal(memoryBytes() - before, growth);
});
