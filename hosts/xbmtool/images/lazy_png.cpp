// SPDX-License-Identifier: MIT
// libpng, opened on first use: every libpng function the tool calls is
// defined here with libpng's own prototype (png.h holds each definition to
// its declaration) and forwards to the library's. The PNG reader and
// writer ask libpngMissing() first; should anything call in all the same
// while libpng cannot be loaded, png_create_read_struct and
// png_create_write_struct return NULL, and the rest exit with a line.
#include <png.h>

#include <cstdlib>

#include "images/image_libraries.h"
#include "images/lazy_library.h"

#ifndef XBMTOOL_PNG_SONAME
#define XBMTOOL_PNG_SONAME "libpng16.so.16"
#endif

namespace {

constinit LazyLibrary libpng(XBMTOOL_PNG_SONAME, "for PNG images");

} // namespace

const char *libpngMissing()
{
    return libpng.available() ? nullptr : libpng.failure();
}

extern "C" {

png_structp png_create_read_struct(png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn,
                                   png_error_ptr warn_fn)
{
    if (!libpng.available())
        return nullptr;
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_create_read_struct);
    return real(user_png_ver, error_ptr, error_fn, warn_fn);
}

png_structp png_create_write_struct(png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn,
                                    png_error_ptr warn_fn)
{
    if (!libpng.available())
        return nullptr;
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_create_write_struct);
    return real(user_png_ver, error_ptr, error_fn, warn_fn);
}

png_infop png_create_info_struct(png_const_structrp png_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_create_info_struct);
    return real(png_ptr);
}

void png_destroy_read_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr, png_infopp end_info_ptr_ptr)
{
    // Nothing can have been created without the library.
    if (!libpng.available())
        return;
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_destroy_read_struct);
    real(png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr);
}

void png_destroy_write_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr)
{
    if (!libpng.available())
        return;
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_destroy_write_struct);
    real(png_ptr_ptr, info_ptr_ptr);
}

jmp_buf *png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_set_longjmp_fn);
    return real(png_ptr, longjmp_fn, jmp_buf_size);
}

void png_longjmp(png_const_structrp png_ptr, int val)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_longjmp);
    real(png_ptr, val);
    // libpng's own never returns either: it jumps or aborts.
    std::abort();
}

png_voidp png_get_error_ptr(png_const_structrp png_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_error_ptr);
    return real(png_ptr);
}

void png_init_io(png_structrp png_ptr, png_FILE_p fp)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_init_io);
    real(png_ptr, fp);
}

void png_set_user_limits(png_structrp png_ptr, png_uint_32 user_width_max, png_uint_32 user_height_max)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_set_user_limits);
    real(png_ptr, user_width_max, user_height_max);
}

void png_read_info(png_structrp png_ptr, png_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_read_info);
    real(png_ptr, info_ptr);
}

void png_read_row(png_structrp png_ptr, png_bytep row, png_bytep display_row)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_read_row);
    real(png_ptr, row, display_row);
}

png_uint_32 png_get_image_width(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_image_width);
    return real(png_ptr, info_ptr);
}

png_uint_32 png_get_image_height(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_image_height);
    return real(png_ptr, info_ptr);
}

png_byte png_get_bit_depth(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_bit_depth);
    return real(png_ptr, info_ptr);
}

png_byte png_get_color_type(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_color_type);
    return real(png_ptr, info_ptr);
}

png_byte png_get_channels(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_channels);
    return real(png_ptr, info_ptr);
}

png_byte png_get_interlace_type(png_const_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_interlace_type);
    return real(png_ptr, info_ptr);
}

png_uint_32 png_get_tRNS(png_const_structrp png_ptr, png_inforp info_ptr, png_bytep *trans_alpha,
                         int *num_trans, png_color_16p *trans_color)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_tRNS);
    return real(png_ptr, info_ptr, trans_alpha, num_trans, trans_color);
}

png_uint_32 png_get_PLTE(png_const_structrp png_ptr, png_inforp info_ptr, png_colorp *palette,
                         int *num_palette)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_get_PLTE);
    return real(png_ptr, info_ptr, palette, num_palette);
}

void png_set_IHDR(png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height,
                  int bit_depth, int color_type, int interlace_method, int compression_method,
                  int filter_method)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_set_IHDR);
    real(png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method,
         filter_method);
}

void png_set_invert_mono(png_structrp png_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_set_invert_mono);
    real(png_ptr);
}

void png_write_info(png_structrp png_ptr, png_const_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_write_info);
    real(png_ptr, info_ptr);
}

void png_write_row(png_structrp png_ptr, png_const_bytep row)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_write_row);
    real(png_ptr, row);
}

void png_write_end(png_structrp png_ptr, png_inforp info_ptr)
{
    static const auto real = XBMTOOL_LAZY_FUNCTION(libpng, png_write_end);
    real(png_ptr, info_ptr);
}

} // extern "C"
