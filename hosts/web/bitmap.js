// SPDX-License-Identifier: MIT
// The package's raster (rows of ceil(width / 8) bytes, most significant
// bit first, 1 for black) as canvas pixels and as a binary PBM file.

// Pixels of the raster in an ImageData: black or white, opaque.
export function rasterToImageData(image) {
  const { width, height, data } = image;
  const pixels = new ImageData(width, height);
  const stride = Math.ceil(width / 8);
  const rgba = new Uint32Array(pixels.data.buffer);
  // Byte order of the platform: 0xff in the alpha byte either way.
  const little = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
  const black = little ? 0xff000000 : 0x000000ff;
  const white = 0xffffffff;
  for (let y = 0; y < height; y++) {
    const row = y * stride;
    for (let x = 0; x < width; x++)
      rgba[y * width + x] = (data[row + (x >> 3)] >> (7 - (x & 7))) & 1 ? black : white;
  }
  return pixels;
}

// The raster as a P4 file, with netpbm's header ("P4\nW H\n").
export function rasterToPbm(image) {
  const header = new TextEncoder().encode(`P4\n${image.width} ${image.height}\n`);
  const file = new Uint8Array(header.length + image.data.length);
  file.set(header);
  file.set(image.data, header.length);
  return file;
}

// The whole factor that brings the longer side of a small picture near
// target CSS pixels; large pictures are shown 1:1 and scroll.
export function displayScale(width, height, target = 256) {
  return Math.max(1, Math.floor(target / Math.max(width, height)));
}
