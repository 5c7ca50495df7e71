// SPDX-License-Identifier: MIT
// The page's PNG reader (hosts/web/png.js) answering as libpng's answer is
// written (fuzz/png/libpng_answer.h), and that answer asked of the
// libpng_answer program, so that the two compare as text.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

import { PngError, decodePng, readPng } from '../../../hosts/web/png.js';

const hex = (bytes) => (bytes && bytes.length ? Buffer.from(bytes).toString('hex') : '-');

// The samples as rows of the whole image, interlaced passes put together,
// as libpng's interlace handling gives them.
function wholeRows(image) {
  const { width, height, depth, channels } = image;
  const bitsPerPixel = depth * channels;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const rows = new Uint8Array(stride * height);
  for (const pass of image.passes) {
    for (let y = 0; y < pass.rows; y++) {
      const from = pass.offset + y * (pass.stride + 1) + 1;
      const to = (pass.y0 + y * pass.dy) * stride;
      for (let x = 0; x < pass.cols; x++) {
        const column = pass.x0 + x * pass.dx;
        if (bitsPerPixel >= 8) {
          const n = bitsPerPixel / 8;
          rows.set(image.samples.subarray(from + x * n, from + x * n + n), to + column * n);
        } else {
          const value = (image.samples[from + ((x * bitsPerPixel) >> 3)] >> (8 - bitsPerPixel - ((x * bitsPerPixel) & 7))) &
            ((1 << bitsPerPixel) - 1);
          rows[to + ((column * bitsPerPixel) >> 3)] |= value << (8 - bitsPerPixel - ((column * bitsPerPixel) & 7));
        }
      }
    }
  }
  return rows;
}

export async function pageAnswer(bytes) {
  let image, bits;
  try {
    image = readPng(bytes);
    bits = (await decodePng(bytes)).data;
  } catch (error) {
    if (!(error instanceof PngError)) throw error;
    return `refused ${error.message}`;
  }
  const { width, height, depth, colourType, interlaced, palette, alphas, key } = image;
  const entries = palette ? palette.length / 3 : 0;
  const trns = alphas ? `alpha ${hex(alphas)}`
    : key ? `key ${key.map((v) => v.toString(16).padStart(4, '0')).join('')}` : 'none';
  return `image ${width} ${height} ${depth} ${colourType} ${interlaced ? 1 : 0} plte ${entries} ${hex(palette)} ` +
    `trns ${trns} rows ${hex(wholeRows(image))} bits ${hex(bits)}`;
}

// Two answers agree when they are the same, or both refusals.
export const sameAnswer = (one, other) =>
  one === other || (one.startsWith('refused') && other.startsWith('refused'));

// libpng's answers, from one libpng_answer program fed paths on its
// standard input: ask(bytes) resolves to the answer line.
export function libpngAnswers(program) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'png-answer-'));
  const child = spawn(program, ['--paths'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  const lines = readline.createInterface({ input: child.stdout });
  lines.on('line', (line) => {
    const { file, resolve } = waiting.shift();
    fs.rmSync(file, { force: true });
    resolve(line);
  });
  const ended = new Promise((resolve) => child.on('close', resolve));
  let count = 0;
  return {
    ask(bytes) {
      const file = path.join(folder, `${count++}.png`);
      fs.writeFileSync(file, bytes);
      return new Promise((resolve) => {
        waiting.push({ file, resolve });
        child.stdin.write(`${file}\n`);
      });
    },
    async close() {
      child.stdin.end();
      const status = await ended;
      fs.rmSync(folder, { recursive: true, force: true });
      if (status !== 0) throw new Error(`${program} ended with status ${status}`);
    },
  };
}
