// SPDX-License-Identifier: MIT
// Files made to break readers: each reads as the native xbmtool reads it or
// is refused with an XbmError of the status and words xbmtool gives; never
// a trap or a hang, and the module's memory stops growing however often
// they come.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { hostileFiles, memoryBytes, readBytes, sourceTree, toolDecode, toolInfo, xbm } from './support.mjs';

function outcome(call) {
  try {
    return { value: call() };
  } catch (error) {
    assert.ok(error instanceof xbm.XbmError, `not an XbmError: ${error?.stack ?? error}`);
    return { status: error.status, code: error.code, message: error.message };
  }
}

test('there are hostile files', () => {
  assert.ok(hostileFiles.length >= 20, `only ${hostileFiles.length} files`);
});

for (const file of hostileFiles) {
  test(`${path.relative(sourceTree, file)}: as xbmtool reads it`, () => {
    const bytes = readBytes(file);
    const facts = toolInfo(file);
    const info = outcome(() => xbm.info(bytes));
    if (facts.failure) {
      assert.deepEqual({ words: info.message, status: info.status, code: info.code }, facts.failure);
    } else {
      assert.deepEqual(info.value, facts);
    }

    const picture = toolDecode(file);
    const decoded = outcome(() => xbm.decode(bytes));
    if (picture.failure) {
      assert.deepEqual({ words: decoded.message, status: decoded.status, code: decoded.code }, picture.failure);
    } else {
      assert.deepEqual(decoded.value, picture);
    }
  });
}

test('hostile files leave no memory behind', () => {
  const inputs = hostileFiles.map(readBytes);
  const round = () => {
    for (const bytes of inputs) {
      outcome(() => xbm.info(bytes));
      outcome(() => xbm.decode(bytes));
    }
  };
  round();
  const settled = memoryBytes();
  for (let i = 0; i < 50; ++i) round();
  assert.equal(memoryBytes(), settled);
});
