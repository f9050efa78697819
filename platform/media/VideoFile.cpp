#include "platform/media/VideoFile.h"

#include "platform/image/Image.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/media/VideoLibrary.h"

namespace
{
// Loaded at the first open; every other call comes after an open that found it.
const VideoLibrary* video = nullptr;

// Damaged files make the decoders chatty; what matters reaches the caller as a failed result.
void QuietLibraryLog()
{
    static const bool once = []
    {
        video->av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)once;
}

AVPixelFormat ToLibraryFormat(VideoPixelFormat format)
{
    return format == VideoPixelFormat::Rgb565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGRA;
}

int BytesPerPixel(VideoPixelFormat format)
{
    return format == VideoPixelFormat::Rgb565 ? 2 : 4;
}

} // namespace

struct VideoFile::State
{
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* converted = nullptr; // the frame in the output layout, before it goes to the caller's rows
    SwsContext* scaler = nullptr;
    int stream = -1;
    int width = 0;
    int height = 0;
    uint32_t frameCount = 0;
    uint32_t rate = 0;
    uint32_t scale = 0;
    int64_t firstTimestamp = 0;
    VideoPixelFormat output = VideoPixelFormat::Argb8888;
    // Frames are decoded in stream order; asking for the next one (or a later one) continues without a seek.
    bool sequential = false;
    int64_t nextFrame = 0;
    int64_t lastFrame = -1;
    // Frames are numbered as the decoder hands them out, from the frame the first packet after
    // a seek (a key frame) belongs to: with B-frames the timestamps of what comes out trail the
    // packets by the decoder's delay, so they cannot tell which picture is which.
    int64_t outputBase = -1;
    int64_t outputCount = 0;
    // Palette changes by the frame they start at. The container sends a palette only where it
    // changes, so after a seek backwards the decoder would keep the latest one.
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> palettes;
    bool paletteDue = false;

    ~State()
    {
        video->sws_freeContext(scaler);
        video->av_frame_free(&converted);
        video->av_frame_free(&frame);
        video->av_packet_free(&packet);
        video->avcodec_free_context(&decoder);
        video->avformat_close_input(&format);
    }

    bool AllocateConverted()
    {
        video->av_frame_free(&converted);
        converted = video->av_frame_alloc();
        if (!converted)
            return false;
        converted->format = ToLibraryFormat(output);
        converted->width = width;
        converted->height = height;
        return video->av_frame_get_buffer(converted, 0) >= 0;
    }

    bool Seek(int64_t index)
    {
        // With reordered frames a key frame's place among the packets is not its place among the
        // pictures, and the frames after it may lean on pictures before it; such streams go back
        // to their start and count from there.
        const int64_t target = decoder->has_b_frames > 0 ? 0 : index;
        if (video->av_seek_frame(format, stream, firstTimestamp + target, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        video->avcodec_flush_buffers(decoder);
        sequential = true;
        nextFrame = 0;
        lastFrame = -1;
        outputBase = -1;
        outputCount = 0;
        paletteDue = !palettes.empty();
        return true;
    }

    // Called for every packet of the video stream before it goes to the decoder.
    void BeforeSend(AVPacket* p)
    {
        int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        const int64_t number = ts == AV_NOPTS_VALUE ? -1 : ts - firstTimestamp;
        if (outputBase < 0)
            outputBase = number >= 0 ? number : 0;
        size_t paletteSize = 0;
        const uint8_t* palette = video->av_packet_get_side_data(p, AV_PKT_DATA_PALETTE, &paletteSize);
        if (palette && paletteSize > 0)
        {
            if (number >= 0 && (palettes.empty() || palettes.back().first < number))
                palettes.emplace_back(number, std::vector<uint8_t>(palette, palette + paletteSize));
            paletteDue = false;
            return;
        }
        if (!paletteDue || number < 0)
            return;
        paletteDue = false;
        // The palette in force at this frame: the last change at or before it.
        const std::vector<uint8_t>* inForce = nullptr;
        for (const auto& change : palettes)
            if (change.first <= number)
                inForce = &change.second;
        if (!inForce)
            return;
        uint8_t* added = video->av_packet_new_side_data(p, AV_PKT_DATA_PALETTE, inForce->size());
        if (added)
            std::memcpy(added, inForce->data(), inForce->size());
    }

    // Frame number of the frame just decoded, counted from the stream's start.
    int64_t FrameNumber()
    {
        if (outputBase >= 0)
        {
            lastFrame = outputBase + outputCount++;
            return lastFrame;
        }
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = frame->pts;
        lastFrame = ts == AV_NOPTS_VALUE ? lastFrame + 1 : ts - firstTimestamp;
        return lastFrame;
    }

    bool Convert(uint8_t* pixels, size_t stride)
    {
        if (frame->width <= 0 || frame->height <= 0 || frame->format < 0)
            return false;
        scaler = video->sws_getCachedContext(scaler, frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format), width, height,
                                             ToLibraryFormat(output), SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        if (video->av_frame_make_writable(converted) < 0)
            return false;
        video->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, converted->data,
                         converted->linesize);
        const size_t rowBytes = static_cast<size_t>(width) * BytesPerPixel(output);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + y * stride,
                        converted->data[0] + static_cast<ptrdiff_t>(y) * converted->linesize[0], rowBytes);
        return true;
    }
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::Open(const std::string& path)
{
    Close();
    if (!video && !(video = LoadVideoLibrary()))
        return false;
    QuietLibraryLog();
    auto s = std::make_unique<State>();
    if (video->avformat_open_input(&s->format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    // The first video stream, as the AVI headers describe it; probing packets would only slow the open and
    // fail on short files.
    for (unsigned i = 0; i < s->format->nb_streams && s->stream < 0; ++i)
        if (s->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            s->stream = static_cast<int>(i);
    if (s->stream < 0)
        return false;
    AVStream* st = s->format->streams[s->stream];
    const AVCodecParameters* par = st->codecpar;
    const AVCodec* codec = video->avcodec_find_decoder(par->codec_id);
    // The picture limit holds for videos too: a tiny file whose header claims a huge frame would
    // otherwise have us allocate gigabytes for the converted frame.
    if (!codec || par->width <= 0 || par->height <= 0 ||
        !ImageSizeAllowed(static_cast<uint64_t>(par->width), static_cast<uint64_t>(par->height)))
        return false;
    if (st->time_base.num <= 0 || st->time_base.den <= 0)
        return false;
    s->decoder = video->avcodec_alloc_context3(codec);
    if (!s->decoder || video->avcodec_parameters_to_context(s->decoder, par) < 0)
        return false;
    s->decoder->thread_count = 1;
    if (video->avcodec_open2(s->decoder, codec, nullptr) < 0)
        return false;
    s->packet = video->av_packet_alloc();
    s->frame = video->av_frame_alloc();
    if (!s->packet || !s->frame)
        return false;

    s->width = par->width;
    s->height = par->height;
    // The stream's time base is scale / rate, one tick per frame.
    s->scale = static_cast<uint32_t>(st->time_base.num);
    s->rate = static_cast<uint32_t>(st->time_base.den);
    s->firstTimestamp = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    int64_t frames = st->nb_frames;
    if (frames <= 0)
        frames = video->avformat_index_get_entries_count(st);
    if (frames < 0)
        frames = 0;
    s->frameCount = frames > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                  : static_cast<uint32_t>(frames);
    if (!s->AllocateConverted())
        return false;
    s->sequential = true;
    state = std::move(s);
    return true;
}

void VideoFile::Close()
{
    state.reset();
}

bool VideoFile::IsOpen() const
{
    return state != nullptr;
}

uint32_t VideoFile::GetFrameCount() const
{
    return state ? state->frameCount : 0;
}

uint32_t VideoFile::GetRate() const
{
    return state ? state->rate : 0;
}

uint32_t VideoFile::GetScale() const
{
    return state ? state->scale : 0;
}

int VideoFile::GetWidth() const
{
    return state ? state->width : 0;
}

int VideoFile::GetHeight() const
{
    return state ? state->height : 0;
}

bool VideoFile::SetOutputFormat(VideoPixelFormat format)
{
    if (!state)
        return false;
    if (!video->sws_isSupportedOutput(ToLibraryFormat(format)))
        return false;
    const VideoPixelFormat previous = state->output;
    state->output = format;
    if (!state->AllocateConverted())
    {
        state->output = previous;
        state->AllocateConverted();
        return false;
    }
    return true;
}

VideoPixelFormat VideoFile::GetOutputFormat() const
{
    return state ? state->output : VideoPixelFormat::Argb8888;
}

bool VideoFile::DecodeFrame(uint32_t index, uint8_t* pixels, size_t stride)
{
    if (!state || !pixels || index >= state->frameCount ||
        stride < static_cast<size_t>(state->width) * BytesPerPixel(state->output))
        return false;
    State& s = *state;
    if (!s.sequential || index < s.nextFrame)
    {
        if (!s.Seek(index))
        {
            s.sequential = false;
            return false;
        }
    }
    bool draining = false;
    for (;;)
    {
        const int received = video->avcodec_receive_frame(s.decoder, s.frame);
        if (received == 0)
        {
            const int64_t number = s.FrameNumber();
            s.nextFrame = number + 1;
            if (number < index)
            {
                video->av_frame_unref(s.frame);
                continue;
            }
            const bool ok = number == index && s.Convert(pixels, stride);
            video->av_frame_unref(s.frame);
            return ok;
        }
        if (received != AVERROR(EAGAIN))
        {
            // End of the stream or a broken decoder state: the next request starts again with a seek.
            s.sequential = false;
            return false;
        }
        if (draining)
        {
            s.sequential = false;
            return false;
        }
        const int read = video->av_read_frame(s.format, s.packet);
        if (read < 0)
        {
            // Out of packets: let the decoder hand out the frames it still holds.
            video->avcodec_send_packet(s.decoder, nullptr);
            draining = true;
            continue;
        }
        if (s.packet->stream_index == s.stream)
        {
            s.BeforeSend(s.packet);
            video->avcodec_send_packet(s.decoder,
                                       s.packet); // a damaged packet is dropped; later ones may still decode
        }
        video->av_packet_unref(s.packet);
    }
}
