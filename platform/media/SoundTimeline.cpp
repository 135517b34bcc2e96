#include "platform/media/SoundTimeline.h"

#include <string_view>

namespace platform::ffmpeg {

namespace {

// The MP4 family (MP4, M4A, MOV, 3GP): one demuxer for all of them.
bool IsMp4Family(const AVFormatContext& container) {
    return container.iformat && std::string_view(container.iformat->name).starts_with("mov,");
}

}  // namespace

std::int64_t SoundEnd(const AVFormatContext& container, const AVStream& stream) {
    if (!IsMp4Family(container) || stream.duration == AV_NOPTS_VALUE || stream.duration <= 0) {
        return AV_NOPTS_VALUE;
    }
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    return start + stream.duration;
}

bool CutAtSoundEnd(AVFrame& frame, std::int64_t end, AVRational timeBase) {
    if (end == AV_NOPTS_VALUE || frame.pts == AV_NOPTS_VALUE || frame.sample_rate <= 0 ||
        frame.nb_samples <= 0) {
        return true;
    }
    const std::int64_t left =
        av_rescale_q(end - frame.pts, timeBase, AVRational{1, frame.sample_rate});
    if (left <= 0) return false;
    if (left < frame.nb_samples) frame.nb_samples = static_cast<int>(left);
    return true;
}

}  // namespace platform::ffmpeg
