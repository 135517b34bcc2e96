#include "platform/media/SoundTimeline.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/media/ContainerHeader.h"
#include "platform/media/FfmpegInput.h"
#include "platform/media/FileFigures.h"

namespace platform::ffmpeg {

bool IsMp4Family(const AVFormatContext& container) {
    return container.iformat && std::string_view(container.iformat->name).starts_with("mov,");
}

namespace {

constexpr double kMostOpeningSilenceSeconds = 3600;

}  // namespace

std::int64_t SoundTimeline::LeadSamples(int rate) const {
    if (soundStart <= origin || rate <= 0) return 0;
    return av_rescale_q(soundStart - origin, timeBase, AVRational{1, rate});
}

SoundTimeline TimelineOf(const std::filesystem::path& path, const AVFormatContext& container,
                         const AVStream& stream) {
    SoundTimeline timeline;
    timeline.timeBase = stream.time_base;
    timeline.soundStart = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    timeline.origin = timeline.soundStart;
    if (!IsMp4Family(container)) return timeline;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        timeline.end = CheckedSum(timeline.soundStart, stream.duration).value_or(AV_NOPTS_VALUE);
    }
    const auto placement = ReadMp4TrackPlacement(path, stream.id);
    if (!placement) return timeline;
    if (placement->mediaStart < 0 || placement->fragmented || placement->unevenDurations) {
        timeline.end = AV_NOPTS_VALUE;
        timeline.lengthByDecoding = true;
    }
    // FFmpeg starts the sound's times after the empty edits; a start that
    // they do not account for (a fragment's own decode time, for one) is
    // no silence. The track's times are the media's, less its edit's start.
    // An empty edit of hours is no offset anyone writes: no song opens with
    // that much silence.
    const double empty = placement->emptyEditSeconds <= kMostOpeningSilenceSeconds
                             ? placement->emptyEditSeconds / av_q2d(stream.time_base)
                             : 0;
    if (timeline.soundStart > 0 && empty > 0) {
        timeline.origin =
            timeline.soundStart - std::min(timeline.soundStart, SaturatingInt64(std::round(empty)));
    }
    // An edit that reaches past the media's end ends with the media: what
    // lies beyond the media's last packet's time is padding, not sound.
    if (!timeline.lengthByDecoding && placement->mediaStart >= 0 &&
        placement->mediaDuration > placement->mediaStart) {
        if (const auto end =
                CheckedSum(timeline.soundStart, placement->mediaDuration - placement->mediaStart)) {
            timeline.end = timeline.end == AV_NOPTS_VALUE ? *end : std::min(timeline.end, *end);
        }
    }
    return timeline;
}

bool CutAtSoundEnd(AVFrame& frame, std::int64_t end, AVRational timeBase) {
    if (end == AV_NOPTS_VALUE || frame.pts == AV_NOPTS_VALUE || frame.sample_rate <= 0 ||
        frame.nb_samples <= 0) {
        return true;
    }
    // A frame time that the demuxer's sums wrapped may lie further from the
    // end than the range reaches: wholly before it, or wholly after.
    const std::int64_t left = SaturatingRescale(SaturatingDifference(end, frame.pts), timeBase,
                                                AVRational{1, frame.sample_rate});
    if (left <= 0) return false;
    if (left < frame.nb_samples) frame.nb_samples = static_cast<int>(left);
    return true;
}

}  // namespace platform::ffmpeg
