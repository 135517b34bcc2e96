#pragma once
// The tracks of a movie opened through FFmpeg: one per sound or video stream.
// Private to platform/media.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/FfmpegPtr.h"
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

// The format of a sound stream as stored: plain PCM tells its sample size,
// every other codec counts as 16 bits.
SoundSampleDescription DescribeSound(const AVCodecParameters& sound);

// A movie's tracks: every sound stream and every video stream, in the order
// of the file, and among them the track of the sound the movie plays (the
// stream soundIndex). Cover art, subtitles, data and attachments are no tracks.
struct TrackList {
    std::vector<std::shared_ptr<Track>> tracks;
    std::shared_ptr<Track> sound;
};
TrackList ReadTracks(const AVFormatContext& container, int soundIndex);

}  // namespace platform::ffmpeg
