// SPDX-License-Identifier: MIT
// A zlib stream inflated as zlib's inflate() inflates it, call by call:
// each call takes what input it has been given and room for output, goes
// on until it has no more of one or the other, and stops at the same
// points, with the same errors found at the same bits. libpng's reading
// (png.js) depends on where those points fall: whether an error comes
// while the rows are read (the file is refused) or only after the last one
// (it is not), and whether the stream's end is reached within the image
// data it was given.
//
// The state machine is zlib's (inflate.c), without its fast path, which
// stops where the slow one does. A code is decoded once its bits are all
// there, from a table of every bit pattern of the longest code.

const MAXBITS = 15;
const ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
  131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DIST_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
  2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
const DIST_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];

// A table entry: the code's length in bits, its symbol, and INVALID for a
// pattern no code has (then the length is what zlib takes before saying so).
const INVALID = 1 << 20;
const entry = (bits, symbol) => (bits << 24) | symbol;
const bitsOf = (e) => e >>> 24;
const symbolOf = (e) => e & 0xffffff;

const reverse = (code, length) => {
  let r = 0;
  for (let i = 0; i < length; i++) r = (r << 1) | ((code >> i) & 1);
  return r;
};

// zlib's inflate_table: null for a set it refuses (over-subscribed, or
// incomplete but for a single code of one bit, or any incomplete set of
// code length codes). symbols beyond count are invalid codes (the fixed
// codes 286, 287, 30 and 31).
function buildTable(lengths, start, count, codes, invalidFrom = count) {
  const counts = new Array(MAXBITS + 1).fill(0);
  for (let i = 0; i < count; i++) counts[lengths[start + i]]++;
  let max = MAXBITS;
  while (max >= 1 && counts[max] === 0) max--;
  if (max === 0) {
    // No codes at all: every pattern is one bit of an invalid code (of a
    // zero, for code length codes, which zlib does not check).
    return { bits: 1, table: Int32Array.of(entry(1, codes ? 0 : INVALID), entry(1, codes ? 0 : INVALID)) };
  }
  let left = 1;
  for (let len = 1; len <= MAXBITS; len++) {
    left = left * 2 - counts[len];
    if (left < 0) return null;
  }
  if (left > 0 && (codes || max !== 1)) return null;
  const table = new Int32Array(1 << max).fill(entry(1, INVALID));
  // Canonical codes: each length's first code follows the shorter ones.
  const next = new Array(MAXBITS + 1).fill(0);
  counts[0] = 0;
  for (let len = 1, code = 0; len <= MAXBITS; len++) {
    code = (code + counts[len - 1]) << 1;
    next[len] = code;
  }
  for (let symbol = 0; symbol < count; symbol++) {
    const len = lengths[start + symbol];
    if (len === 0) continue;
    const pattern = reverse(next[len]++, len);
    const value = entry(len, symbol >= invalidFrom ? INVALID : symbol);
    for (let p = pattern; p < table.length; p += 1 << len) table[p] = value;
  }
  return { bits: max, table };
}

const FIXED = (() => {
  const lengths = new Uint8Array(288 + 32);
  lengths.fill(8, 0, 144);
  lengths.fill(9, 144, 256);
  lengths.fill(7, 256, 280);
  lengths.fill(8, 280, 288);
  lengths.fill(5, 288, 320);
  return { lens: buildTable(lengths, 0, 288, false, 286), dists: buildTable(lengths, 288, 32, false, 30) };
})();

// The modes of zlib's inflate state.
const HEAD = 0, DICTID = 1, DICT = 2, TYPE = 3, STORED = 4, COPY = 5, TABLE = 6, LENLENS = 7, CODELENS = 8,
  LEN = 9, LENEXT = 10, DIST = 11, DISTEXT = 12, MATCH = 13, LIT = 14, CHECK = 15, DONE = 16, BAD = 17;

export const Z_OK = 0, Z_STREAM_END = 1, Z_NEED_DICT = 2, Z_DATA_ERROR = -3, Z_BUF_ERROR = -5;

export class Inflater {
  constructor() {
    this.mode = HEAD;
    this.hold = 0; // bits not yet used, least significant first
    this.bits = 0;
    this.input = new Uint8Array(0);
    this.next = 0; // the first byte of input not yet taken into hold
    this.last = false;
    this.wsize = 0;
    this.window = null;
    this.wnext = 0;
    this.whave = 0;
    this.adler = 1;
    this.message = '';
    this.lens = new Uint16Array(320);
  }

  // Input for the next calls; what is left of the last is dropped, as
  // zlib's next_in is replaced.
  give(bytes) {
    this.input = bytes;
    this.next = 0;
  }

  get availableIn() {
    return this.input.length - this.next;
  }

  // Inflates into out[start, end); returns zlib's code, with this.produced
  // the bytes made and this.message for an error.
  inflate(out, start, end) {
    let put = start;
    let checked = start; // made before this is in the check value
    const firstIn = this.next;
    let ret = Z_OK;
    // NEEDBITS(n): false when the input ran out first (all of it taken).
    const need = (n) => {
      while (this.bits < n) {
        if (this.next >= this.input.length) return false;
        this.hold += this.input[this.next++] * 2 ** this.bits;
        this.bits += 8;
      }
      return true;
    };
    const peek = (n) => this.hold % 2 ** n;
    const drop = (n) => {
      this.hold = Math.floor(this.hold / 2 ** n);
      this.bits -= n;
    };
    // A code: its table entry once its bits are there, else -1.
    const decode = (t) => {
      for (;;) {
        const e = t.table[peek(Math.min(t.bits, this.bits)) % t.table.length];
        if (bitsOf(e) <= this.bits) return e;
        if (this.next >= this.input.length) return -1;
        this.hold += this.input[this.next++] * 2 ** this.bits;
        this.bits += 8;
      }
    };
    const fail = (message) => {
      this.message = message;
      this.mode = BAD;
    };

    run: for (;;) {
      switch (this.mode) {
        case HEAD: {
          if (!need(16)) break run;
          const cmf = peek(8), flg = Math.floor(this.hold / 256) % 256;
          if ((cmf * 256 + flg) % 31) { fail('incorrect header check'); break; }
          if ((cmf & 15) !== 8) { fail('unknown compression method'); break; }
          const wbits = (cmf >> 4) + 8;
          if (wbits > 15) { fail('invalid window size'); break; }
          this.wsize = 1 << wbits;
          this.window = new Uint8Array(this.wsize);
          this.adler = 1;
          this.mode = flg & 0x20 ? DICTID : TYPE;
          this.hold = 0;
          this.bits = 0;
          break;
        }
        case DICTID:
          if (!need(32)) break run;
          this.hold = 0;
          this.bits = 0;
          this.mode = DICT;
        // fall through
        case DICT:
          ret = Z_NEED_DICT;
          this.message = 'missing LZ dictionary';
          break run;
        case TYPE:
          if (this.last) {
            drop(this.bits & 7);
            this.mode = CHECK;
            break;
          }
          if (!need(3)) break run;
          this.last = (this.hold & 1) === 1;
          drop(1);
          switch (peek(2)) {
            case 0: this.mode = STORED; break;
            case 1: this.lencode = FIXED.lens; this.distcode = FIXED.dists; this.mode = LEN; break;
            case 2: this.mode = TABLE; break;
            default: fail('invalid block type');
          }
          drop(2);
          break;
        case STORED: {
          drop(this.bits & 7);
          if (!need(32)) break run;
          const length = this.hold % 65536, check = Math.floor(this.hold / 65536);
          if (length !== (check ^ 0xffff)) { fail('invalid stored block lengths'); break; }
          this.length = length;
          this.hold = 0;
          this.bits = 0;
          this.mode = COPY;
        }
        // fall through
        case COPY: {
          if (this.length) {
            const copy = Math.min(this.length, this.input.length - this.next, end - put);
            if (copy === 0) break run;
            out.set(this.input.subarray(this.next, this.next + copy), put);
            this.next += copy;
            put += copy;
            this.length -= copy;
            break;
          }
          this.mode = TYPE;
          break;
        }
        case TABLE:
          if (!need(14)) break run;
          this.nlen = peek(5) + 257; drop(5);
          this.ndist = peek(5) + 1; drop(5);
          this.ncode = peek(4) + 4; drop(4);
          if (this.nlen > 286 || this.ndist > 30) { fail('too many length or distance symbols'); break; }
          this.have = 0;
          this.mode = LENLENS;
        // fall through
        case LENLENS: {
          while (this.have < this.ncode) {
            if (!need(3)) break run;
            this.lens[ORDER[this.have++]] = peek(3);
            drop(3);
          }
          while (this.have < 19) this.lens[ORDER[this.have++]] = 0;
          this.lencode = buildTable(this.lens, 0, 19, true);
          if (!this.lencode) { fail('invalid code lengths set'); break; }
          this.have = 0;
          this.mode = CODELENS;
        }
        // fall through
        case CODELENS: {
          while (this.have < this.nlen + this.ndist) {
            const e = decode(this.lencode);
            if (e < 0) break run;
            const symbol = symbolOf(e), bits = bitsOf(e);
            if (symbol < 16) {
              drop(bits);
              this.lens[this.have++] = symbol;
              continue;
            }
            let len = 0, copy;
            if (symbol === 16) {
              if (!need(bits + 2)) break run;
              drop(bits);
              if (this.have === 0) { fail('invalid bit length repeat'); break; }
              len = this.lens[this.have - 1];
              copy = 3 + peek(2); drop(2);
            } else if (symbol === 17) {
              if (!need(bits + 3)) break run;
              drop(bits);
              copy = 3 + peek(3); drop(3);
            } else {
              if (!need(bits + 7)) break run;
              drop(bits);
              copy = 11 + peek(7); drop(7);
            }
            if (this.have + copy > this.nlen + this.ndist) { fail('invalid bit length repeat'); break; }
            while (copy--) this.lens[this.have++] = len;
          }
          if (this.mode === BAD) break;
          if (this.lens[256] === 0) { fail('invalid code -- missing end-of-block'); break; }
          this.lencode = buildTable(this.lens, 0, this.nlen, false);
          if (!this.lencode) { fail('invalid literal/lengths set'); break; }
          this.distcode = buildTable(this.lens, this.nlen, this.ndist, false);
          if (!this.distcode) { fail('invalid distances set'); break; }
          this.mode = LEN;
        }
        // fall through
        case LEN: {
          const e = decode(this.lencode);
          if (e < 0) break run;
          drop(bitsOf(e));
          const symbol = symbolOf(e);
          if (symbol < 256) { this.length = symbol; this.mode = LIT; break; }
          if (symbol === 256) { this.mode = TYPE; break; }
          if (symbol === INVALID) { fail('invalid literal/length code'); break; }
          this.length = LENGTH_BASE[symbol - 257];
          this.extra = LENGTH_EXTRA[symbol - 257];
          this.mode = LENEXT;
        }
        // fall through
        case LENEXT:
          if (this.extra) {
            if (!need(this.extra)) break run;
            this.length += peek(this.extra);
            drop(this.extra);
          }
          this.mode = DIST;
        // fall through
        case DIST: {
          const e = decode(this.distcode);
          if (e < 0) break run;
          drop(bitsOf(e));
          const symbol = symbolOf(e);
          if (symbol === INVALID) { fail('invalid distance code'); break; }
          this.offset = DIST_BASE[symbol];
          this.extra = DIST_EXTRA[symbol];
          this.mode = DISTEXT;
        }
        // fall through
        case DISTEXT:
          if (this.extra) {
            if (!need(this.extra)) break run;
            this.offset += peek(this.extra);
            drop(this.extra);
          }
          this.mode = MATCH;
        // fall through
        case MATCH: {
          if (put === end) break run;
          const made = put - start;
          let copy;
          if (this.offset > made) {
            // From the window: what earlier calls made.
            let back = this.offset - made;
            if (back > this.whave) { fail('invalid distance too far back'); break; }
            let from;
            if (back > this.wnext) {
              back -= this.wnext;
              from = this.wsize - back;
            } else {
              from = this.wnext - back;
            }
            copy = Math.min(back, this.length, end - put);
            this.length -= copy;
            for (let i = 0; i < copy; i++) out[put++] = this.window[from + i];
          } else {
            copy = Math.min(this.length, end - put);
            this.length -= copy;
            for (let i = 0; i < copy; i++, put++) out[put] = out[put - this.offset];
          }
          if (this.length === 0) this.mode = LEN;
          break;
        }
        case LIT:
          if (put === end) break run;
          out[put++] = this.length;
          this.mode = LEN;
          break;
        case CHECK: {
          if (!need(32)) break run;
          this.adler = adler32(this.adler, out, checked, put);
          checked = put;
          const stored = ((this.hold % 256) * 2 ** 24) + (Math.floor(this.hold / 256) % 256) * 65536 +
            (Math.floor(this.hold / 65536) % 256) * 256 + Math.floor(this.hold / 2 ** 24);
          if (stored !== this.adler) { fail('incorrect data check'); break; }
          this.hold = 0;
          this.bits = 0;
          this.mode = DONE;
        }
        // fall through
        case DONE:
          ret = Z_STREAM_END;
          break run;
        case BAD:
          ret = Z_DATA_ERROR;
          break run;
        default:
          throw new Error(`inflate: no mode ${this.mode}`);
      }
    }

    // As zlib at inf_leave: the window keeps what this call made, and the
    // check value counts it unless the check itself has.
    const made = put - start;
    if (this.wsize && made > 0) this.keep(out, put, made);
    if (put > checked) this.adler = adler32(this.adler, out, checked, put);
    this.produced = made;
    if (ret === Z_OK && made === 0 && this.next === firstIn) ret = Z_BUF_ERROR;
    return ret;
  }

  // zlib's updatewindow: the last wsize bytes made, in a ring.
  keep(out, end, made) {
    if (made >= this.wsize) {
      this.window.set(out.subarray(end - this.wsize, end), 0);
      this.wnext = 0;
      this.whave = this.wsize;
      return;
    }
    const first = Math.min(this.wsize - this.wnext, made);
    this.window.set(out.subarray(end - made, end - made + first), this.wnext);
    const rest = made - first;
    if (rest) {
      this.window.set(out.subarray(end - rest, end), 0);
      this.wnext = rest;
      this.whave = this.wsize;
    } else {
      this.wnext += first;
      if (this.wnext === this.wsize) this.wnext = 0;
      if (this.whave < this.wsize) this.whave += first;
    }
  }
}

function adler32(adler, bytes, start, end) {
  let a = adler & 0xffff, b = adler >>> 16;
  for (let i = start; i < end;) {
    const stop = Math.min(end, i + 3800);
    for (; i < stop; i++) {
      a += bytes[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b * 65536 + a) >>> 0;
}
