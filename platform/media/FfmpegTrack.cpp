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

namespace {

// Bits per sample of the sound as the file stores it: PCM's own size; the
// size a lossless codec keeps (a 24-bit FLAC: 24); for lossy codecs, which
// keep no fixed size, the size of the samples their decoder gives.
int StoredBitsPerSample(const AVCodecParameters& sound) {
    const bool pcm =
        sound.codec_id >= AV_CODEC_ID_FIRST_AUDIO && sound.codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    if (pcm) {
        const int bits = sound.bits_per_coded_sample > 0 ? sound.bits_per_coded_sample
                                                         : av_get_bits_per_sample(sound.codec_id);
        if (bits > 0) return bits;
    }
    if (sound.bits_per_raw_sample > 0) return sound.bits_per_raw_sample;
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(sound.format));
    return bytes > 0 ? 8 * bytes : 16;
}

}  // namespace

SoundSampleDescription DescribeSound(const AVCodecParameters& sound) {
    SoundSampleDescription d;
    d.ChannelCount = sound.ch_layout.nb_channels;
    d.SampleRate = sound.sample_rate;
    d.SampleSize = StoredBitsPerSample(sound);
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
