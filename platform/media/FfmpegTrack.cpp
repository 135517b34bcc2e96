#include "platform/media/FfmpegTrack.h"

namespace platform::ffmpeg {

FfmpegTrack::FfmpegTrack(SoundSampleDescription sound) : sound_(sound) {
    channels_ = sound.ChannelCount;
}

std::string FfmpegTrack::MediaType() const { return sound_ ? "soun" : "vide"; }

std::optional<SoundSampleDescription> FfmpegTrack::MediaSampleDescription(int index) const {
    if (index != 1) return std::nullopt;
    return sound_;
}

}  // namespace platform::ffmpeg
