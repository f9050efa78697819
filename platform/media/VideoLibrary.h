#pragma once

// The video libraries' functions, reached through a table loaded the first time a video is
// opened. Linked into the program, the libraries and everything they need (codecs, network
// and subtitle support) were mapped and relocated at every start, about a fifth of the
// program's memory, for a game that may show no video at all.

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#define VIDEO_LIBRARY_FUNCTIONS(X)                                                                           \
    X(av_frame_alloc)                                                                                        \
    X(av_frame_free)                                                                                         \
    X(av_frame_get_buffer)                                                                                   \
    X(av_frame_make_writable)                                                                                \
    X(av_frame_unref)                                                                                        \
    X(av_log_set_level)                                                                                      \
    X(av_packet_alloc)                                                                                       \
    X(av_packet_free)                                                                                        \
    X(av_packet_get_side_data)                                                                               \
    X(av_packet_new_side_data)                                                                               \
    X(av_packet_unref)                                                                                       \
    X(av_read_frame)                                                                                         \
    X(av_seek_frame)                                                                                         \
    X(avcodec_alloc_context3)                                                                                \
    X(avcodec_find_decoder)                                                                                  \
    X(avcodec_flush_buffers)                                                                                 \
    X(avcodec_free_context)                                                                                  \
    X(avcodec_open2)                                                                                         \
    X(avcodec_parameters_to_context)                                                                         \
    X(avcodec_receive_frame)                                                                                 \
    X(avcodec_send_packet)                                                                                   \
    X(avformat_close_input)                                                                                  \
    X(avformat_index_get_entries_count)                                                                      \
    X(avformat_open_input)                                                                                   \
    X(sws_freeContext)                                                                                       \
    X(sws_getCachedContext)                                                                                  \
    X(sws_isSupportedOutput)                                                                                 \
    X(sws_scale)

struct VideoLibrary
{
#define VIDEO_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
    VIDEO_LIBRARY_FUNCTIONS(VIDEO_LIBRARY_POINTER)
#undef VIDEO_LIBRARY_POINTER
};

// The table, loaded once (the libraries then stay for the program's life); null when a library
// or one of its functions cannot be found, and then no video opens.
const VideoLibrary* LoadVideoLibrary();
