// SPDX-License-Identifier: MIT
// encode's hot spot: the text xbmtool encode --hot-spot X,Y writes, and the
// refusal it gives for a spot that is no pixel of the image.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { goodFiles, readBytes, toolEncode, toolEncodeFailure, xbm } from './support.mjs';

// Images of several sizes and element kinds: the project's good files
// (text_x10's 16-bit elements among them) and a few X11 bitmaps.
const samples = [
  ...goodFiles.filter((file) => file.includes('tests/data/good')),
  ...goodFiles.filter((file) => !file.includes('tests/data/good')).slice(0, 4),
];

test('there are images to put hot spots in', () => {
  assert.ok(samples.length >= 8, `only ${samples.length} images`);
});

for (const file of samples) {
  const label = path.relative(path.resolve(file, '../..'), file);
  test(`${label}: a hot spot gives xbmtool's text`, () => {
    const image = xbm.decode(readBytes(file));
    const name = path.basename(file).replace(/\.xbm$/, '');
    const last = { x: image.width - 1, y: image.height - 1 };
    const middle = { x: image.width >> 1, y: image.height >> 1 };
    for (const [hotSpot, invert] of [[{ x: 0, y: 0 }, false], [last, true], [middle, false]]) {
      const options = { name, invert, hotSpot };
      const text = xbm.encode(image, options);
      assert.deepEqual(text, toolEncode(image, options), `hot spot ${hotSpot.x},${hotSpot.y}`);
      // Lines of their own after the height line, which the module ignores.
      assert.match(new TextDecoder().decode(text),
        new RegExp(`_height \\d+ \\n#define ${name}_x_hot ${hotSpot.x}\\n#define ${name}_y_hot ${hotSpot.y}\\n`));
      if (!invert) assert.deepEqual(xbm.decode(text), image);
    }
  });
}

test('the name the hot spot lines take is the one the module wrote', () => {
  const image = xbm.decode(readBytes(samples[0]));
  for (const name of [undefined, 'my-icon.v2', 'größe', 'x'.repeat(255)]) {
    const options = { ...(name === undefined ? {} : { name }), hotSpot: { x: 1, y: 0 } };
    assert.deepEqual(xbm.encode(image, options), toolEncode(image, { ...options, name: name ?? 'image' }),
      `name ${name}`);
  }
});

test('no hot spot, undefined or null, is the text without one', () => {
  const image = xbm.decode(readBytes(samples[0]));
  const plain = toolEncode(image, { name: 'plain' });
  assert.deepEqual(xbm.encode(image, { name: 'plain', hotSpot: undefined }), plain);
  assert.deepEqual(xbm.encode(image, { name: 'plain', hotSpot: null }), plain);
});

test('a hot spot outside the image is refused as xbmtool refuses it', () => {
  const image = { width: 10, height: 3, data: new Uint8Array(6) };
  for (const hotSpot of [{ x: 10, y: 0 }, { x: 0, y: 3 }, { x: 99, y: 99 }, { x: 999999999, y: 2 }]) {
    const tool = toolEncodeFailure(image, { hotSpot });
    assert.equal(tool.status, 1, tool.stderr);
    assert.equal(tool.stdout.length, 0);
    assert.notEqual(tool.failure, null, tool.stderr);
    assert.throws(() => xbm.encode(image, { hotSpot }), (error) => {
      assert.ok(error instanceof xbm.XbmError);
      assert.deepEqual({ words: error.message, status: error.status, code: error.code }, tool.failure);
      return true;
    }, `hot spot ${hotSpot.x},${hotSpot.y}`);
  }
  // Past 32 bits, which xbmtool's option cannot take: refused in the same
  // words, not wrapped into the image.
  assert.throws(() => xbm.encode(image, { hotSpot: { x: 2 ** 32 + 1, y: 1 } }), (error) => {
    assert.ok(error instanceof xbm.XbmError);
    assert.equal(error.status, 'FLT_ERR_NOT_THIS_FORMAT');
    assert.equal(error.message, 'the hot spot 4294967297,1 lies outside its 10 x 3 pixels');
    return true;
  });
  // And the next call is unharmed.
  assert.deepEqual(xbm.encode(image, { name: 'c', hotSpot: { x: 9, y: 2 } }),
    toolEncode(image, { name: 'c', hotSpot: { x: 9, y: 2 } }));
});

test('a hot spot that is no pair of integers of 0 or more is a TypeError, as xbmtool\'s usage error', () => {
  const image = { width: 10, height: 3, data: new Uint8Array(6) };
  for (const hotSpot of [{}, { x: 1 }, { x: 1.5, y: 0 }, { x: '1', y: 0 }, { x: -1, y: -1 }, { x: 0, y: -2 }, 5]) {
    assert.throws(() => xbm.encode(image, { hotSpot }), TypeError, JSON.stringify(hotSpot));
    if (typeof hotSpot === 'object' && Number.isInteger(hotSpot.y) && Number.isInteger(hotSpot.x)) {
      const tool = toolEncodeFailure(image, { hotSpot });
      assert.equal(tool.status, 2, tool.stderr);
    }
  }
});
