#include "platform/image/Image.h"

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
    info.out_color_space = JCS_RGB;
    if (!ImageSizeAllowed(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || !ResizeImageStorage(out, info.output_width, info.output_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * 3, 1);
    while (info.output_scanline < info.output_height && !trap.truncated)
    {
        const uint32_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            break;
        uint32_t* target = &out.pixels[static_cast<size_t>(y) * out.width];
        for (uint32_t x = 0; x < out.width; ++x)
        {
            const uint8_t* rgb = row[0] + x * 3;
            target[x] = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
        }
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
