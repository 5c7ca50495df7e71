// SPDX-License-Identifier: MIT
// info, decode and encode give what the native xbmtool gives, on every
// file that reads: the project's good files and the X11 bitmaps.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { goodFiles, readBytes, toolDecode, toolEncode, toolInfo, xbm } from './support.mjs';

test('there are files to compare on', () => {
  assert.ok(goodFiles.length > 50, `only ${goodFiles.length} files`);
});

for (const file of goodFiles) {
  const label = path.relative(path.resolve(file, '../..'), file);
  test(`${label}: what xbmtool says`, () => {
    const bytes = readBytes(file);
    const facts = toolInfo(file);
    assert.equal(facts.failure, undefined, `xbmtool refused it: ${facts.stderr}`);
    assert.deepEqual(xbm.info(bytes), facts);

    const picture = toolDecode(file);
    const decoded = xbm.decode(bytes);
    assert.equal(decoded.width, picture.width);
    assert.equal(decoded.height, picture.height);
    assert.deepEqual(decoded.data, picture.data);

    const name = path.basename(file).replace(/\.xbm$/, '');
    for (const invert of [false, true]) {
      const text = xbm.encode(decoded, { name, invert });
      assert.ok(text instanceof Uint8Array);
      assert.deepEqual(text, toolEncode(decoded, { name, invert }), `encode, invert ${invert}`);
    }
  });
}

test('encode names the image as xbmtool encode --name does', () => {
  const image = xbm.decode(readBytes(goodFiles[0]));
  // The default; bytes that cannot be in an identifier, ASCII or not;
  // separators, which must not make the name a file's last component.
  for (const name of [undefined, 'my-icon.v2', 'größe', 'a/b\\c', '..', 'x'.repeat(255)]) {
    const options = name === undefined ? {} : { name };
    assert.deepEqual(xbm.encode(image, options), toolEncode(image, { name: name ?? 'image' }), `name ${name}`);
  }
});

test('padding bits are no pixels: encode writes them clear, as xbmtool does', () => {
  // Width 3: five padding bits in every byte, all set here.
  const image = { width: 3, height: 2, data: new Uint8Array([0xff, 0xa0]) };
  assert.deepEqual(xbm.encode(image, { name: 'pad' }), toolEncode(image, { name: 'pad' }));
});
