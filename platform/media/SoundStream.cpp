/*
 * Decodes a file's sound stream with FFmpeg and converts it into packed 16-bit or float frames at
 * one channel count and rate, held in buffer_ between head_ and tail_ until Read or Skip drains
 * them. A Pass holds what one run through the file opened: container, decoder, frame reader,
 * timeline and resampler. Fill asks the reader for frames, BeginFrame trims a frame after a seek
 * and fits the resampler, ConvertPiece converts it in bounded pieces, and at the end the resampler
 * is flushed once.
 */
#include "platform/media/SoundStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/FfmpegInput.h"
#include "platform/media/FileFigures.h"
#include "platform/media/FrameReader.h"
#include "platform/media/SoundResampler.h"
#include "platform/media/SoundTimeline.h"

namespace platform::ffmpeg {

namespace {

// Both formats are packed, so one output frame is channels_ samples side by side, as frameBytes_
// and the single output pointer assume.
AVSampleFormat OutputFormat(SampleKind kind) {
    return kind == SampleKind::Int16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
}

}  // namespace

// One pass through the file: its container, decoder and resampler.
struct SoundStream::Pass {
    FormatPtr container;
    CodecPtr decoder;
    SoundTimeline timeline;
    std::unique_ptr<FrameReader> frames;
    FramePtr frame{av_frame_alloc()};
    ResamplerPtr resampler;
    int streamIndex = -1;
    // The input the resampler was made for.
    AVSampleFormat inFormat = AV_SAMPLE_FMT_NONE;
    int inRate = 0;
    AVChannelLayout inLayout{};
    AVChannelLayout outLayout{};
    std::vector<const std::uint8_t*> inPlanes;
    bool resamplerFlushed = false;
    bool failed = false;  // a frame could not be converted: the sound ends
    // Samples [pendingFrom, pendingTo) of frame still to be converted.
    int pendingFrom = 0;
    int pendingTo = 0;
    // After a seek: the position in seconds before which decoded sound is
    // passed over; negative when none.
    double dropBefore = -1;

    ~Pass() {
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
    }
    const AVStream& stream() const { return *container->streams[streamIndex]; }

    // Records the frame's format and rate so ResamplerFits can tell when a later frame needs
    // another resampler.
    bool MakeResampler(const AVFrame& f, int outChannels, int outRate, AVSampleFormat outFormat) {
        inFormat = static_cast<AVSampleFormat>(f.format);
        inRate = f.sample_rate;
        resampler = ffmpeg::MakeResampler(f.ch_layout, inFormat, inRate, outChannels, outRate,
                                          outFormat, &inLayout, &outLayout);
        resamplerFlushed = false;
        return resampler != nullptr;
    }

    bool ResamplerFits(const AVFrame& f) const {
        if (!resampler || f.format != inFormat || f.sample_rate != inRate) return false;
        if (f.ch_layout.nb_channels != inLayout.nb_channels) return false;
        // A layout of unspecified order is matched by its channel count alone, since it has
        // nothing more to compare.
        return f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
               av_channel_layout_compare(&f.ch_layout, &inLayout) == 0;
    }
};

SoundStream::SoundStream(std::filesystem::path path, SampleKind kind, int channels, int rate)
    : path_(std::move(path)), kind_(kind), wantedChannels_(channels), wantedRate_(rate) {}

SoundStream::~SoundStream() = default;

std::unique_ptr<SoundStream> SoundStream::Open(const std::filesystem::path& path, SampleKind kind,
                                               int channels, int rate, std::string* reason,
                                               UnusedOpening opened) {
    // 0 is allowed for both and later means the file's own count or rate.
    if (channels < 0 || channels > kMaxSoundChannels || rate < 0 || rate > kMaxSoundRate) {
        SetReason(reason, "The requested channel count or rate is not possible.");
        return nullptr;
    }
    // new rather than make_unique, because the constructor is private.
    std::unique_ptr<SoundStream> stream(new SoundStream(path, kind, channels, rate));
    stream->opened_ = std::move(opened);
    if (!stream->Start(reason)) return nullptr;
    return stream;
}

bool SoundStream::Start(std::string* reason) {
    auto pass = std::make_unique<Pass>();
    if (!pass->frame) {
        SetReason(reason, "Out of memory.");
        return false;
    }
    // The opener's container and decoder are moved out, so only the first pass uses them; a Rewind
    // opens the path again.
    pass->container =
        opened_.container ? std::move(opened_.container) : OpenContainer(path_, reason);
    if (!pass->container) return false;
    pass->streamIndex = SoundStreamIndex(*pass->container);
    if (pass->streamIndex < 0) {
        SetReason(reason, "The file has no sound.");
        return false;
    }
    pass->decoder =
        opened_.decoder ? std::move(opened_.decoder) : OpenStreamDecoder(pass->stream(), reason);
    if (!pass->decoder) return false;
    pass->timeline = TimelineOf(path_, *pass->container, pass->stream());
    pass->frames = std::make_unique<FrameReader>(*pass->container, *pass->decoder,
                                                 pass->streamIndex, pass->timeline);
    int nativeChannels = pass->decoder->ch_layout.nb_channels;
    int nativeRate = pass->decoder->sample_rate;
    // Checked before the output format is chosen, so 0 channels or rate never reach frameBytes_ or
    // the resampler.
    if (nativeChannels <= 0 || nativeChannels > kMaxSoundChannels || nativeRate < kMinSoundRate ||
        nativeRate > kMaxSoundRate) {
        SetReason(reason, "The sound's channel count or rate cannot be read.");
        return false;
    }
    // Every pass keeps the output format of the first one.
    if (channels_ == 0) {
        channels_ = wantedChannels_ ? wantedChannels_ : nativeChannels;
        rate_ = wantedRate_ ? wantedRate_ : nativeRate;
        frameBytes_ = static_cast<std::size_t>(channels_) *
                      static_cast<std::size_t>(av_get_bytes_per_sample(OutputFormat(kind_)));
    }
    // Only streams the demuxer has to deliver: the others are read and dropped.
    for (unsigned i = 0; i < pass->container->nb_streams; ++i) {
        if (static_cast<int>(i) != pass->streamIndex) {
            pass->container->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    // pass_ and the buffer change only on success, which lets Rewind put the old pass back.
    pass_ = std::move(pass);
    head_ = tail_ = 0;
    return true;
}

int SoundStream::nativeChannels() const { return pass_->decoder->ch_layout.nb_channels; }

int SoundStream::nativeRate() const { return pass_->decoder->sample_rate; }

double SoundStream::durationEstimate() const {
    return EstimatedSeconds(*pass_->container, pass_->stream());
}

// Grows buffer_ past tail_ and never shrinks it; the pointer is valid only until the next call.
std::uint8_t* SoundStream::Reserve(std::size_t frames) {
    std::size_t need = tail_ + frames * frameBytes_;
    if (buffer_.size() < need) buffer_.resize(need);
    return buffer_.data() + tail_;
}

bool SoundStream::BeginFrame() {
    Pass& p = *pass_;
    const AVFrame& f = *p.frame;
    p.pendingFrom = p.pendingTo = 0;
    // A frame with nothing to convert counts as taken: true with nothing pending, and Fill goes on
    // to the next frame.
    if (f.nb_samples <= 0 || f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0) return true;
    int first = 0;
    if (p.dropBefore >= 0) {
        std::int64_t ts = f.best_effort_timestamp;
        if (ts != AV_NOPTS_VALUE) {
            ts = SaturatingDifference(ts, p.timeline.origin);
            double start = static_cast<double>(ts) * av_q2d(p.stream().time_base);
            // Example: dropBefore 10.0 s and a frame starting at 9.98 s at 48000 Hz give skip
            // round(0.02 × 48000) = 960; with 1024 samples, samples 960 to 1023 are converted. A
            // frame starting after the target drops nothing.
            auto skip = SaturatingInt64(std::round((p.dropBefore - start) * f.sample_rate));
            if (skip >= f.nb_samples) return true;  // wholly before the seek target
            first = static_cast<int>(std::max<std::int64_t>(skip, 0));
        }
        // Reached only by a frame that reaches the target or has no timestamp: dropping ends
        // there, so later frames are converted whole.
        p.dropBefore = -1;
    }
    if (!p.ResamplerFits(f)) {
        // The sound changed its format midway: let the old resampler give
        // what it holds, then make a new one.
        if (p.resampler) FlushResampler();
        if (!p.MakeResampler(f, channels_, rate_, OutputFormat(kind_))) return false;
    }
    p.pendingFrom = first;
    p.pendingTo = f.nb_samples;
    return true;
}

void SoundStream::ConvertPiece() {
    Pass& p = *pass_;
    const AVFrame& f = *p.frame;
    // So many input samples that their output stays within kPieceFrames (at
    // least one): a frame at a tiny rate converted to a high one never asks
    // for all of its output at once.
    const std::int64_t piece = std::max<std::int64_t>(
        1, kPieceFrames * static_cast<std::int64_t>(f.sample_rate) / std::max(rate_, 1));
    // Example: a frame at 8000 Hz converted to 48000 Hz gives a piece of 16384 × 8000 / 48000 =
    // 2730 input samples, about 16380 output frames.
    const int count = static_cast<int>(std::min<std::int64_t>(piece, p.pendingTo - p.pendingFrom));
    auto format = static_cast<AVSampleFormat>(f.format);
    bool planar = av_sample_fmt_is_planar(format);
    int planes = planar ? f.ch_layout.nb_channels : 1;
    // Byte offset of the first pending sample, per plane for planar input; stereo 16-bit
    // interleaved with pendingFrom 960 gives 960 × 2 × 2 = 3840.
    std::size_t offset = static_cast<std::size_t>(p.pendingFrom) *
                         static_cast<std::size_t>(av_get_bytes_per_sample(format)) *
                         static_cast<std::size_t>(planar ? 1 : f.ch_layout.nb_channels);
    p.inPlanes.resize(static_cast<std::size_t>(planes));
    for (int i = 0; i < planes; ++i) {
        p.inPlanes[static_cast<std::size_t>(i)] = f.extended_data[i] + offset;
    }
    p.pendingFrom += count;
    // An upper bound on what this call may output, held-back samples included, so the reserved
    // room is enough.
    int room = swr_get_out_samples(p.resampler.get(), count);
    if (room <= 0) return;
    std::uint8_t* out = Reserve(static_cast<std::size_t>(room));
    int made = swr_convert(p.resampler.get(), &out, room, p.inPlanes.data(), count);
    if (made > 0) tail_ += static_cast<std::size_t>(made) * frameBytes_;
}

// Drains what the resampler holds back by converting no input, at most once per resampler; true
// only when it produced frames, so Fill returns them before reporting the end.
bool SoundStream::FlushResampler() {
    Pass& p = *pass_;
    if (!p.resampler || p.resamplerFlushed) return false;
    p.resamplerFlushed = true;
    int room = swr_get_out_samples(p.resampler.get(), 0);
    if (room <= 0) return false;
    std::uint8_t* out = Reserve(static_cast<std::size_t>(room));
    int made = swr_convert(p.resampler.get(), &out, room, nullptr, 0);
    if (made <= 0) return false;
    tail_ += static_cast<std::size_t>(made) * frameBytes_;
    return true;
}

// Decodes until some converted frames wait in the buffer; false at the end.
bool SoundStream::Fill() {
    Pass& p = *pass_;
    while (tail_ == head_) {
        // failed is never cleared within a pass, so after a frame that could not be converted
        // every later Fill ends the sound.
        if (p.failed) return false;
        if (p.pendingFrom < p.pendingTo) {
            ConvertPiece();
            continue;
        }
        // When the reader gives no more frames, the flush may still give some; once it has
        // nothing, Fill returns false.
        if (!p.frames->Next(*p.frame)) return FlushResampler();
        p.failed = !BeginFrame();
    }
    return true;
}

// Copies from the buffer and refills it when drained; fewer than maxFrames only when Fill reports
// the end.
std::size_t SoundStream::Read(void* out, std::size_t maxFrames) {
    auto* dst = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < maxFrames) {
        if (head_ == tail_) {
            head_ = tail_ = 0;
            if (!Fill()) break;
        }
        std::size_t n = std::min((tail_ - head_) / frameBytes_, maxFrames - done);
        std::memcpy(dst + done * frameBytes_, buffer_.data() + head_, n * frameBytes_);
        head_ += n * frameBytes_;
        done += n;
    }
    return done;
}

// Drains the buffer like Read without copying; frames of 0 or less returns 0 at once.
std::int64_t SoundStream::Skip(std::int64_t frames) {
    std::int64_t done = 0;
    while (done < frames) {
        if (head_ == tail_) {
            head_ = tail_ = 0;
            if (!Fill()) break;
        }
        auto n = std::min(static_cast<std::int64_t>((tail_ - head_) / frameBytes_), frames - done);
        head_ += static_cast<std::size_t>(n) * frameBytes_;
        done += n;
    }
    return done;
}

bool SoundStream::Rewind() {
    // A new pass rather than a seek: seeking to zero does not bring back, in
    // every format, the exact frames of the first pass.
    std::unique_ptr<Pass> old = std::move(pass_);
    // On failure the old pass, with its position, comes back, and the buffer is left as it was.
    if (Start(nullptr)) return true;
    pass_ = std::move(old);
    return false;
}

bool SoundStream::Seek(double seconds) {
    // Zero, negative and NaN positions all fail this test and go back to the start.
    if (!(seconds > 0)) return Rewind();
    seconds = std::min(seconds, 1e9);  // beyond any song, and in range of the timestamps
    Pass& p = *pass_;
    const AVStream& st = p.stream();
    // Example: 2.5 s is 2500000 in AV_TIME_BASE units; with a time base of 1/44100 and origin 0
    // the target is 110250.
    const std::int64_t target = SaturatingSum(
        av_rescale_q(std::llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, st.time_base),
        p.timeline.origin);
    // Only when the song opens with silence (soundStart after origin) and the target is at or
    // before its end.
    if (target <= p.timeline.soundStart && p.timeline.soundStart > p.timeline.origin) {
        // Into the silence the song opens with: from the start, what comes
        // before the target dropped.
        if (!Rewind()) return false;
        pass_->dropBefore = seconds;
        return true;
    }
    // The demuxer lands at or before the target, and dropBefore then discards decoded sound up to
    // it; a failed seek changes nothing.
    if (av_seek_frame(p.container.get(), p.streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    p.frames->Restart();
    // The old resampler is dropped unflushed, so no sound from before the seek reaches the buffer;
    // BeginFrame makes a new one.
    p.resampler.reset();
    p.pendingFrom = p.pendingTo = 0;
    p.dropBefore = seconds;
    head_ = tail_ = 0;
    return true;
}

}  // namespace platform::ffmpeg
