/* SPDX-License-Identifier: MIT */
#include "libpng_answer.h"

#include <png.h>

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The most deflate can expand: a 258-byte match coded in two bits. */
#define DEFLATE_MAX_RATIO 1032u
#define FULL 65535u

struct Text {
    char *data;
    size_t used;
    size_t size;
    int failed;
};

static void put(struct Text *text, const char *bytes, size_t length)
{
    if (text->failed)
        return;
    if (text->size - text->used <= length) {
        size_t size = text->size == 0 ? 256 : text->size;
        while (size - text->used <= length)
            size *= 2;
        char *grown = realloc(text->data, size);
        if (grown == NULL) {
            text->failed = 1;
            return;
        }
        text->data = grown;
        text->size = size;
    }
    memcpy(text->data + text->used, bytes, length);
    text->used += length;
    text->data[text->used] = '\0';
}

static void putf(struct Text *text, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        put(text, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

static void putHex(struct Text *text, const unsigned char *bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    char pair[2];
    if (length == 0)
        put(text, "-", 1);
    for (size_t i = 0; i < length; ++i) {
        pair[0] = digits[bytes[i] >> 4];
        pair[1] = digits[bytes[i] & 15];
        put(text, pair, 2);
    }
}

struct Reading {
    const unsigned char *bytes;
    size_t length;
    size_t at;
    enum LibpngQuestion question;
    png_structp png;
    png_infop info;
    char message[256];
    png_uint_32 width, height;
    int depth, colourType, interlace, channels;
    size_t rowBytes;
    unsigned char *image; /* height rows of rowBytes */
};

static void readFromMemory(png_structp png, png_bytep into, size_t length)
{
    struct Reading *reading = png_get_io_ptr(png);
    if (reading->length - reading->at < length)
        png_error(png, "Read Error");
    memcpy(into, reading->bytes + reading->at, length);
    reading->at += length;
}

static void keepError(png_structp png, png_const_charp message)
{
    struct Reading *reading = png_get_error_ptr(png);
    snprintf(reading->message, sizeof reading->message, "%s", message);
    png_longjmp(png, 1);
}

/* Warnings, benign errors among them, are libpng's own business: only what
 * it keeps counts. */
static void dropWarning(png_structp png, png_const_charp message)
{
    (void)png;
    (void)message;
}

/* libpng's memory. It takes a buffer of the length a chunk declares before
 * it reads the chunk, up to 2 GiB for a file of a few bytes, and then
 * refuses the file when the chunk is not there. A buffer larger than
 * anything the file can fill is refused at once instead, so that under a
 * sanitizer, which marks all it hands out, the answer costs no more than it
 * does the tool: rows are at most what deflate makes of the file, chunks
 * and what libpng inflates of them at most its chunk limit. */
#define CHUNK_LIMIT ((size_t)8000000)

static png_voidp takeMemory(png_structp png, png_alloc_size_t size)
{
    const struct Reading *reading = png_get_mem_ptr(png);
    const size_t fill = reading->length > (SIZE_MAX - CHUNK_LIMIT) / DEFLATE_MAX_RATIO
                            ? SIZE_MAX
                            : DEFLATE_MAX_RATIO * reading->length + CHUNK_LIMIT;
    if (size > fill)
        png_error(png, "a buffer larger than anything the file can fill");
    return malloc(size);
}

static void giveMemory(png_structp png, png_voidp memory)
{
    (void)png;
    free(memory);
}

/* 1 when libpng read what the question asks for; 0 with reading->message
 * set when it refused. Its frame holds nothing that a longjmp would lose:
 * what it makes is kept in *reading. */
static int readGuarded(struct Reading *reading)
{
    if (setjmp(png_jmpbuf(reading->png)) != 0)
        return 0;
    png_set_read_fn(reading->png, reading, readFromMemory);
    /* As the tool: its own checks bound the size, not libpng's cap of a
     * million pixels a side. */
    png_set_user_limits(reading->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(reading->png, reading->info);
    reading->width = png_get_image_width(reading->png, reading->info);
    reading->height = png_get_image_height(reading->png, reading->info);
    reading->depth = png_get_bit_depth(reading->png, reading->info);
    reading->colourType = png_get_color_type(reading->png, reading->info);
    reading->interlace = png_get_interlace_type(reading->png, reading->info);
    reading->channels = png_get_channels(reading->png, reading->info);
    if (reading->question == LIBPNG_HEADER)
        return 1;

    /* Every row has its filter byte: a file that cannot inflate to that
     * many bytes ends before its image does, and is refused unread. */
    reading->rowBytes = ((size_t)reading->width * (size_t)(reading->depth * reading->channels) + 7) / 8;
    const double raw = (double)reading->height * (double)(reading->rowBytes + 1);
    if (raw > (double)DEFLATE_MAX_RATIO * (double)reading->length)
        png_error(reading->png, "the file declares more samples than its bytes can hold");
    const int passes = png_set_interlace_handling(reading->png);
    png_read_update_info(reading->png, reading->info);
    reading->image = calloc((size_t)reading->height, reading->rowBytes);
    if (reading->image == NULL)
        png_error(reading->png, "no memory for the image");
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < reading->height; ++y)
            png_read_row(reading->png, reading->image + (size_t)y * reading->rowBytes, NULL);
    }
    return 1;
}

static uint32_t sampleAt(const unsigned char *row, int depth, size_t index)
{
    if (depth == 16)
        return (uint32_t)row[2 * index] << 8 | row[2 * index + 1];
    if (depth == 8)
        return row[index];
    const size_t bit = index * (size_t)depth;
    return (uint32_t)(row[bit / 8] >> (8 - depth - (int)(bit % 8))) & ((1u << depth) - 1);
}

/* xbmhost/picture/luminance.h: 16-bit samples composited on white by a
 * 16-bit alpha, weighted 299, 587, 114. */
static uint64_t composite(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    const uint64_t clear = (uint64_t)FULL * (FULL - alpha);
    return 299 * ((uint64_t)red * alpha + clear) + 587 * ((uint64_t)green * alpha + clear) +
           114 * ((uint64_t)blue * alpha + clear);
}

struct Tones {
    int hasTrns;
    png_bytep alphas;
    int alphaCount;
    png_color_16 key;
    png_colorp palette;
    int entries;
};

/* The tool's luminance of pixel x of a row of samples (png_source.cpp). */
static uint64_t luminanceOf(const struct Reading *reading, const struct Tones *tones, const unsigned char *row,
                            size_t x)
{
    const int depth = reading->depth;
    const size_t first = x * (size_t)reading->channels;
    const uint32_t top = (1u << (depth == 16 ? 16 : depth)) - 1;
#define WIDEN(v) ((uint32_t)((uint64_t)(v) * FULL / top))
    switch (reading->colourType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const uint32_t i = sampleAt(row, depth, first);
        if ((int)i >= tones->entries) /* beyond the palette: white */
            return composite(FULL, FULL, FULL, FULL);
        const uint32_t alpha = tones->hasTrns && (int)i < tones->alphaCount ? tones->alphas[i] * 257u : FULL;
        return composite(tones->palette[i].red * 257u, tones->palette[i].green * 257u,
                         tones->palette[i].blue * 257u, alpha);
    }
    case PNG_COLOR_TYPE_GRAY: {
        const uint32_t v = sampleAt(row, depth, first);
        const int clear = tones->hasTrns && v == tones->key.gray;
        return composite(WIDEN(v), WIDEN(v), WIDEN(v), clear ? 0 : FULL);
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const uint32_t v = WIDEN(sampleAt(row, depth, first));
        return composite(v, v, v, WIDEN(sampleAt(row, depth, first + 1)));
    }
    case PNG_COLOR_TYPE_RGB: {
        const uint32_t r = sampleAt(row, depth, first), g = sampleAt(row, depth, first + 1),
                       b = sampleAt(row, depth, first + 2);
        const int clear = tones->hasTrns && r == tones->key.red && g == tones->key.green && b == tones->key.blue;
        return composite(WIDEN(r), WIDEN(g), WIDEN(b), clear ? 0 : FULL);
    }
    default:
        return composite(WIDEN(sampleAt(row, depth, first)), WIDEN(sampleAt(row, depth, first + 1)),
                         WIDEN(sampleAt(row, depth, first + 2)), WIDEN(sampleAt(row, depth, first + 3)));
    }
#undef WIDEN
}

static void putChunks(struct Text *text, const struct Reading *reading, struct Tones *tones)
{
    png_color_16p key = NULL;
    tones->hasTrns = png_get_tRNS(reading->png, reading->info, &tones->alphas, &tones->alphaCount, &key) != 0;
    if (tones->hasTrns && key != NULL)
        tones->key = *key;
    if (reading->colourType != PNG_COLOR_TYPE_PALETTE ||
        png_get_PLTE(reading->png, reading->info, &tones->palette, &tones->entries) == 0)
        tones->entries = 0;
    putf(text, " plte %d ", tones->entries);
    for (int i = 0; i < tones->entries; ++i) {
        const unsigned char entry[3] = {tones->palette[i].red, tones->palette[i].green, tones->palette[i].blue};
        putHex(text, entry, 3);
    }
    if (tones->entries == 0)
        put(text, "-", 1);
    if (!tones->hasTrns) {
        put(text, " trns none", 10);
    } else if (reading->colourType == PNG_COLOR_TYPE_PALETTE) {
        put(text, " trns alpha ", 12);
        putHex(text, tones->alphas, tones->alphaCount > 0 ? (size_t)tones->alphaCount : 0);
    } else if (reading->colourType == PNG_COLOR_TYPE_GRAY) {
        putf(text, " trns key %04x", tones->key.gray);
    } else if (reading->colourType == PNG_COLOR_TYPE_RGB) {
        putf(text, " trns key %04x%04x%04x", tones->key.red, tones->key.green, tones->key.blue);
    } else {
        put(text, " trns none", 10);
    }
}

char *libpngAnswer(const unsigned char *bytes, size_t length, enum LibpngQuestion question)
{
    struct Reading reading;
    memset(&reading, 0, sizeof reading);
    reading.bytes = bytes;
    reading.length = length;
    reading.question = question;
    struct Text text = {NULL, 0, 0, 0};

    reading.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reading, keepError, dropWarning, &reading,
                                           takeMemory, giveMemory);
    if (reading.png != NULL)
        reading.info = png_create_info_struct(reading.png);
    if (reading.info == NULL) {
        png_destroy_read_struct(&reading.png, NULL, NULL);
        return NULL;
    }
    if (!readGuarded(&reading)) {
        put(&text, "refused ", 8);
        put(&text, reading.message, strlen(reading.message));
    } else {
        putf(&text, "%s %u %u %d %d %d", question == LIBPNG_HEADER ? "header" : "image", reading.width,
             reading.height, reading.depth, reading.colourType, reading.interlace);
        struct Tones tones;
        memset(&tones, 0, sizeof tones);
        putChunks(&text, &reading, &tones);
        if (question == LIBPNG_IMAGE) {
            put(&text, " rows ", 6);
            putHex(&text, reading.image, (size_t)reading.height * reading.rowBytes);
            put(&text, " bits ", 6);
            /* The tool's default threshold: black below 50 % of white, 50 %
             * being the 16-bit level 32768. */
            const uint64_t cutoff = 1000ull * FULL * 32768u;
            const size_t stride = ((size_t)reading.width + 7) / 8;
            unsigned char *packed = calloc(stride > 0 ? stride : 1, 1);
            if (packed == NULL)
                text.failed = 1;
            for (png_uint_32 y = 0; packed != NULL && y < reading.height; ++y) {
                memset(packed, 0, stride);
                const unsigned char *row = reading.image + (size_t)y * reading.rowBytes;
                for (png_uint_32 x = 0; x < reading.width; ++x) {
                    if (luminanceOf(&reading, &tones, row, x) < cutoff)
                        packed[x / 8] |= (unsigned char)(0x80u >> (x % 8));
                }
                putHex(&text, packed, stride);
            }
            free(packed);
        }
    }
    png_destroy_read_struct(&reading.png, &reading.info, NULL);
    free(reading.image);
    if (text.failed) {
        free(text.data);
        return NULL;
    }
    return text.data;
}
