#include "platform/image/Image.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
struct JpegErrorTrap
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
};

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level)
{
    // The library pads a cut-off file with grey and calls it a warning; for us a file that
    // ends early is a broken file.
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        trap->truncated = true;
}

// Kept free of objects with destructors: a longjmp out of the library lands here.
bool DecodeJpegInto(const uint8_t* data, size_t size, Image& out)
{
    jpeg_decompress_struct info;
    JpegErrorTrap trap;
    info.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = OnJpegError;
    trap.base.emit_message = OnJpegMessage;
    trap.truncated = false;
    if (setjmp(trap.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The library writes our pixel layout itself (blue, green, red, then an opaque alpha
    // in memory order, which is 0xAARRGGBB read as a little-endian word), straight into
    // the image's rows, several at a time.
    static_assert(std::endian::native == std::endian::little, "decoded rows are BGRA bytes");
    info.out_color_space = JCS_EXT_BGRA;
    if (!ImageSizeAllowed(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 4 || !ResizeImageStorage(out, info.output_width, info.output_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height && !trap.truncated)
    {
        const uint32_t y = info.output_scanline;
        const uint32_t wanted = std::min<uint32_t>(16u, info.output_height - y);
        for (uint32_t i = 0; i < wanted; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(&out.pixels[static_cast<size_t>(y + i) * out.width]);
        if (jpeg_read_scanlines(&info, rows, wanted) == 0)
            break;
    }
    const bool complete = info.output_scanline == info.output_height && !trap.truncated;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete && !trap.truncated;
}
} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Image& out)
{
    out = Image{};
    if (data == nullptr || size == 0)
        return false;
    if (!DecodeJpegInto(data, size, out))
    {
        out = Image{};
        return false;
    }
    out.hasAlpha = false;
    return true;
}
