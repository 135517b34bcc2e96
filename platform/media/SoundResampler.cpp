/*
 * Builds one FFmpeg resampler. It first settles the input and output layouts, writing them into
 * the caller's structs, then makes the context from them, tunes its mixing and initialises it.
 */
#include "platform/media/SoundResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace platform::ffmpeg {

ResamplerPtr MakeResampler(const AVChannelLayout& frameLayout, AVSampleFormat inFormat, int inRate,
                           int outChannels, int outRate, AVSampleFormat outFormat,
                           AVChannelLayout* inLayout, AVChannelLayout* outLayout) {
    // A layout with a known order, so the resampler can mix it.
    av_channel_layout_uninit(inLayout);
    // A layout without a known order is replaced by the default layout for its channel count, so
    // two such channels become ordinary stereo.
    if (frameLayout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(inLayout, frameLayout.nb_channels);
    } else {
        av_channel_layout_copy(inLayout, &frameLayout);
    }
    av_channel_layout_uninit(outLayout);
    // A matching channel count reuses the input layout, so no mixing between channels is asked.
    if (outChannels == inLayout->nb_channels) {
        av_channel_layout_copy(outLayout, inLayout);
    } else {
        av_channel_layout_default(outLayout, outChannels);
    }
    SwrContext* raw = nullptr;
    if (swr_alloc_set_opts2(&raw, outLayout, outFormat, outRate, inLayout, inFormat, inRate, 0,
                            nullptr) < 0) {
        return nullptr;
    }
    ResamplerPtr resampler(raw);
    // Stereo to mono is the average, whatever the sample format.
    av_opt_set_double(raw, "rematrix_maxval", 1.0, 0);
    // For one channel spread over two, a matrix of two ones copies it at full level to each output
    // channel.
    if (inLayout->nb_channels == 1 && outChannels == 2) {
        const double both[2] = {1.0, 1.0};
        swr_set_matrix(raw, both, 1);
    }
    // Settings are set before this call, which makes them take effect.
    if (swr_init(raw) < 0) return nullptr;
    return resampler;
}

}  // namespace platform::ffmpeg
