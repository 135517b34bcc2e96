#pragma once
// A track of a movie opened through FFmpeg: one sound or video stream.
// Private to platform/media.

#include <optional>
#include <string>

#include "platform/media/Movie.h"

namespace platform::ffmpeg {

class FfmpegTrack : public Track {
public:
    // A video track.
    FfmpegTrack() = default;
    // A sound track with its one sample description.
    explicit FfmpegTrack(SoundSampleDescription sound);

    std::string MediaType() const override;
    int MediaSampleDescriptionCount() const override { return 1; }
    std::optional<SoundSampleDescription> MediaSampleDescription(int index) const override;

private:
    std::optional<SoundSampleDescription> sound_;
};

}  // namespace platform::ffmpeg
