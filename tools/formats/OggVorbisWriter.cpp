/*
 * Encodes 16-bit samples as a single-channel Vorbis stream in memory and returns the finished Ogg
 * bytes. Data moves from samples to analysis blocks, then to packets, then to pages, and each page
 * is appended to one output vector. The three header packets go in first, sound follows in chunks,
 * and a final empty chunk closes the stream.
 */
#include "tools/formats/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace formats
{
namespace
{
constexpr float kQuality = 0.2f;
constexpr int kStreamSerial = 1234;
constexpr std::size_t kChunk = 1024;

void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

std::vector<std::uint8_t> WriteOggVorbis(const std::vector<std::int16_t>& samples, int sampleRate)
{
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Nothing but info has been set up at this point, so it is all that needs clearing, and the
    // caller gets an empty vector.
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, kQuality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kStreamSerial);

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing here ends the header pages, because Vorbis in Ogg requires the first sound packet
    // to start on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    std::size_t at = 0;
    for (;;)
    {
        // 2500 samples give counts of 1024, 1024, 452 and then 0. Empty input goes straight to 0,
        // so the result still holds the headers.
        const std::size_t count = std::min(kChunk, samples.size() - at);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // Dividing by 32768 maps the range to -1.0 up to just under 1.0.
            for (std::size_t i = 0; i < count; ++i)
                buffer[0][i] = static_cast<float>(samples[at + i]) / 32768.0f;
        }
        // A count of 0 tells the encoder the sound is over.
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                // pageout yields a page once enough data has gathered, so the remainder waits for
                // the flush after the loop.
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(out, page);
            }
        }
        if (count == 0)
            break;
        at += count;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    // The states are released in reverse order of setup; dsp refers to info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace formats
