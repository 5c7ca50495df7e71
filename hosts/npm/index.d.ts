// SPDX-License-Identifier: MIT

/** What info() says of XBM text. */
export interface XbmInfo {
  width: number;
  height: number;
  /** The C array's element size: 8 for char, 16 for short. */
  elementBits: 8 | 16;
}

/**
 * A 1-bit image: rows of Math.ceil(width / 8) bytes, most significant bit
 * first, 1 for black, padding bits 0 (PBM P4's raster).
 */
export interface XbmImage {
  width: number;
  height: number;
  data: Uint8Array;
}

export interface EncodeOptions {
  /** The C identifier of the image; bytes other than letters, digits and '_' become '_'. */
  name?: string;
  /** Complement every value, as xbmtool encode --invert. */
  invert?: boolean;
  /**
   * The hot spot (of an X11 cursor, say), as xbmtool encode --hot-spot X,Y:
   * a pixel of the image, else XbmError; none when left out.
   */
  hotSpot?: HotSpot | null;
}

/** A pixel: x from the left, y from the top, both from 0. */
export interface HotSpot {
  x: number;
  y: number;
}

/** What the module or xbmtool's checks refused, in xbmtool's words. */
export class XbmError extends Error {
  constructor(message: string, status: string, code: number);
  /** The status name, e.g. 'FLT_ERR_BAD_CONTENT'. */
  readonly status: string;
  /** The status value, e.g. -37. */
  readonly code: number;
}

/** The size and element size of XBM text; throws XbmError. */
export function info(bytes: Uint8Array): XbmInfo;

/** The pixels of XBM text; throws XbmError. */
export function decode(bytes: Uint8Array): XbmImage;

/**
 * XBM text for the image, byte for byte what xbmtool encode --name NAME
 * [--invert] [--hot-spot X,Y] writes; throws XbmError.
 */
export function encode(image: XbmImage, options?: EncodeOptions): Uint8Array;
