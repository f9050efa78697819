/*
 * Encodes a short AVI with FFmpeg in which each frame's colour tells its number. WriteTestVideo
 * paints an RGB picture, converts it to the encoder's pixel format and sends it through
 * Writer::Drain, which moves finished packets into the file. Writer owns the FFmpeg objects, so
 * each early return cleans up through its destructor. TestVideoFrameFromRed goes the other way,
 * from a decoded red level to a frame number.
 */
#include "tests/support/TestVideo.h"

#include <cmath>
#include <cstdio>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace
{

struct Writer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* rgb = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    AVStream* stream = nullptr;
    bool headerWritten = false;

    // The order matters: the trailer is written through format->pb, so it comes before the file is
    // closed, and only when the header was written, as FFmpeg requires. The free functions accept
    // null, which lets a half-built Writer be destroyed. The stream has no call of its own because
    // it belongs to the format context.
    ~Writer()
    {
        if (headerWritten)
            av_write_trailer(format);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&rgb);
        avcodec_free_context(&encoder);
    }

    // Sends one frame, or null to mark the end of the stream, then takes every packet the encoder
    // has ready. EAGAIN means it wants more input and EOF that the flush is complete, so both
    // count as success.
    bool Drain(bool flush)
    {
        if (avcodec_send_frame(encoder, flush ? nullptr : frame) < 0)
            return false;
        for (;;)
        {
            const int r = avcodec_receive_packet(encoder, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // The encoder counts in its own time base, but the muxer may choose another for the
            // stream when the header is written, so timestamps are converted before each write.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

} // namespace

bool WriteTestVideo(const std::string& path, const TestVideoSpec& spec)
{
    av_log_set_level(AV_LOG_FATAL);
    Writer w;
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.codec.c_str());
    if (!codec || avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0)
        return false;
    const bool raw = codec->id == AV_CODEC_ID_RAWVIDEO;
    w.stream = avformat_new_stream(w.format, nullptr);
    w.encoder = avcodec_alloc_context3(codec);
    if (!w.stream || !w.encoder)
        return false;
    w.encoder->width = spec.width;
    w.encoder->height = spec.height;
    // One tick is one frame, scale / rate seconds, which is why the frame index can serve as the
    // pts below: at the default 15 / 1, frame 5 is shown at a third of a second.
    w.encoder->time_base = AVRational{spec.scale, spec.rate};
    w.encoder->framerate = AVRational{spec.rate, spec.scale};
    w.encoder->pix_fmt = raw ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P;
    w.encoder->gop_size = spec.keyInterval;
    // Without B-frames, packets leave the encoder in display order.
    w.encoder->max_b_frames = 0;
    if (!raw)
    {
        // A fixed fine quantiser keeps flat colours within a few levels of what was drawn.
        w.encoder->flags |= AV_CODEC_FLAG_QSCALE;
        w.encoder->global_quality = FF_QP2LAMBDA * 2;
    }
    // Must be set before the encoder is opened, because that is when it decides whether its
    // headers go into extradata or into the stream.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.encoder, codec, nullptr) < 0)
        return false;
    // Copied after opening, so that the extradata the encoder made goes along.
    if (avcodec_parameters_from_context(w.stream->codecpar, w.encoder) < 0)
        return false;
    w.stream->time_base = w.encoder->time_base;
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(w.format, nullptr) < 0)
        return false;
    w.headerWritten = true;

    w.rgb = av_frame_alloc();
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.rgb || !w.frame || !w.packet)
        return false;
    w.rgb->format = AV_PIX_FMT_RGB24;
    w.rgb->width = spec.width;
    w.rgb->height = spec.height;
    w.frame->format = w.encoder->pix_fmt;
    w.frame->width = spec.width;
    w.frame->height = spec.height;
    if (av_frame_get_buffer(w.rgb, 0) < 0 || av_frame_get_buffer(w.frame, 0) < 0)
        return false;
    w.scaler = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                              w.encoder->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!w.scaler)
        return false;

    for (int i = 0; i < spec.frames; ++i)
    {
        for (int y = 0; y < spec.height; ++y)
        {
            // Steps by linesize and not by width * 3, since FFmpeg may pad rows for alignment.
            uint8_t* row = w.rgb->data[0] + y * w.rgb->linesize[0];
            // For an odd height the middle row goes to the lower half: with 5 rows, 0 and 1 are
            // the upper ones.
            const int green = y < spec.height / 2 ? TestVideoTopGreen : TestVideoBottomGreen;
            for (int x = 0; x < spec.width; ++x)
            {
                row[x * 3 + 0] = static_cast<uint8_t>(TestVideoRed(i));
                row[x * 3 + 1] = static_cast<uint8_t>(green);
                row[x * 3 + 2] = static_cast<uint8_t>(TestVideoBlue);
            }
        }
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is painted over.
        if (av_frame_make_writable(w.frame) < 0)
            return false;
        sws_scale(w.scaler, w.rgb->data, w.rgb->linesize, 0, spec.height, w.frame->data, w.frame->linesize);
        w.frame->pts = i;
        if (!w.Drain(false))
            return false;
    }
    // The encoder may be holding packets back, so the clip is complete only after this flush.
    return w.Drain(true);
}

int TestVideoFrameFromRed(int red)
{
    // Rounds to the nearest step of 16: a red of 37 gives 2.3 and so frame 2. Red wraps at 256, so
    // frame 16 looks like frame 0 and only the first 16 frames can be told apart.
    return static_cast<int>(std::lround(red / 16.0));
}
