#pragma once
// The conversion of decoded sound to the channels, rate and sample format a
// reader asks for, mixed the same way wherever the program reads sound.
// Private to platform/media.

#include "platform/media/FfmpegPtr.h"

namespace platform::ffmpeg {

// A resampler for frames laid out as frameLayout. Mixing down never makes the
// sound louder than its loudest channel; a mono sound spread over two channels
// keeps its loudness on both. inLayout and outLayout receive the layouts it
// was made for (the caller uninits them). Nothing when FFmpeg refuses.
ResamplerPtr MakeResampler(const AVChannelLayout& frameLayout, AVSampleFormat inFormat, int inRate,
                           int outChannels, int outRate, AVSampleFormat outFormat,
                           AVChannelLayout* inLayout, AVChannelLayout* outLayout);

}  // namespace platform::ffmpeg
