#include "platform/media/FfmpegTrack.h"

#include "platform/media/FfmpegInput.h"

namespace platform::ffmpeg {

FfmpegTrack::FfmpegTrack(SoundSampleDescription sound) : sound_(sound) {
    channels_ = sound.ChannelCount;
}

std::string FfmpegTrack::MediaType() const { return sound_ ? "soun" : "vide"; }

std::optional<SoundSampleDescription> FfmpegTrack::MediaSampleDescription(int index) const {
    if (index != 1) return std::nullopt;
    return sound_;
}

SoundSampleDescription DescribeSound(const AVCodecParameters& sound) {
    SoundSampleDescription d;
    d.ChannelCount = sound.ch_layout.nb_channels;
    d.SampleRate = sound.sample_rate;
    d.SampleSize = 16;
    bool pcm =
        sound.codec_id >= AV_CODEC_ID_FIRST_AUDIO && sound.codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    if (pcm) {
        int bits = sound.bits_per_coded_sample > 0 ? sound.bits_per_coded_sample
                                                   : av_get_bits_per_sample(sound.codec_id);
        if (bits > 0) d.SampleSize = bits;
    }
    return d;
}

TrackList ReadTracks(const AVFormatContext& container, int soundIndex) {
    TrackList list;
    for (unsigned i = 0; i < container.nb_streams; ++i) {
        const AVStream& stream = *container.streams[i];
        std::shared_ptr<Track> track;
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            track = std::make_shared<FfmpegTrack>(DescribeSound(*stream.codecpar));
        } else if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !IsAttachedPicture(stream)) {
            track = std::make_shared<FfmpegTrack>();
        }
        if (!track) continue;
        if (static_cast<int>(i) == soundIndex) list.sound = track;
        list.tracks.push_back(std::move(track));
    }
    return list;
}

}  // namespace platform::ffmpeg
