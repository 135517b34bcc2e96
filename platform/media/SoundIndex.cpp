#include "platform/media/SoundIndex.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/media/AudioDecoder.h"
#include "platform/media/FfmpegInput.h"
#include "platform/media/PacketTimes.h"
#include "platform/media/SoundLikeness.h"
#include "platform/media/SoundPackets.h"
#include "platform/media/SoundResampler.h"
#include "platform/media/SoundTimeline.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace platform {

namespace ffmpeg {

// What the index and its runs share: the packets, read on the index's
// thread, and the decision whether runs may start anywhere.
struct SoundIndexState {
    SoundIndexState(std::filesystem::path p, int c, int r)
        : path(std::move(p)), channels(c), rate(r) {}

    const std::filesystem::path path;
    const int channels;
    const int rate;

    std::mutex mutex;
    std::condition_variable opened;
    bool openDone = false;                // under mutex
    std::unique_ptr<SoundPackets> sound;  // set before openDone, then never changed
    std::atomic<bool> stop{false};
    std::thread reading;
    std::thread foretelling;  // made by the reading thread, under mutex

    // The packets' times in the sound's own frames, once decided seekable.
    std::mutex decideMutex;
    std::optional<bool> seekable;  // under decideMutex
    std::optional<PacketTimes> times;
    std::atomic<int> seekableNow{-1};     // -1 undecided, else 0 or 1
    std::atomic<bool> drawsNoise{false};  // told before seekableNow

    // The packets once their reading has opened the file; nothing when it
    // could not, or when stillWanted turned false first.
    const SoundPackets* Packets(const std::function<bool()>& stillWanted) {
        std::unique_lock lock(mutex);
        while (!openDone) {
            if (stillWanted && !stillWanted()) return nullptr;
            opened.wait_for(lock, std::chrono::milliseconds(10));
        }
        return sound.get();
    }
};

}  // namespace ffmpeg

namespace {

using ffmpeg::PacketTimes;
using ffmpeg::SoundPackets;

// Output frames converted at a time at most.
constexpr std::int64_t kPieceFrames = 16384;
// A decoder that keeps failing without asking for more input is stuck.
constexpr int kMostFailuresInARow = 64;
// Where the check decodes the same frames from three starts, in seconds into
// the song (or its middle, for a shorter song).
constexpr double kCheckAtSeconds = 4;
// How much earlier the second start of the check begins: packets for the
// decoder, frames for the resampler.
constexpr std::size_t kCheckEarlierPackets = 8;
constexpr std::int64_t kCheckEarlierFrames = 3000;

}  // namespace

struct SoundIndex::Run::Decoding {
    std::shared_ptr<ffmpeg::SoundIndexState> state;
    const SoundPackets* sound = nullptr;
    PacketTimes times;
    std::function<bool()> stillWanted;
    int channels = 2;
    int rate = 44100;

    std::int64_t first = 0;     // the first frame given
    std::int64_t inStart = 0;   // the sound's own frame the converter starts at
    std::int64_t outStart = 0;  // the output frame that frame gives
    std::size_t packet = 0;     // the next packet to decode

    ffmpeg::CodecPtr codec;
    ffmpeg::FramePtr frame{av_frame_alloc()};
    ffmpeg::ResamplerPtr converter;
    AVChannelLayout inLayout{};
    AVChannelLayout outLayout{};
    AVSampleFormat inFormat = AV_SAMPLE_FMT_NONE;
    int inRate = 0;
    std::vector<const std::uint8_t*> planes;
    ffmpeg::PacketScratch scratch;

    std::int64_t nextIn = 0;  // the sound's own frame the next decoded frame must start at
    bool fed = false;
    std::int64_t outAt = 0;  // the output frame of the next converted frame
    std::vector<float> buffer;
    std::size_t head = 0, tail = 0;  // frames of buffer not yet read
    bool drainSent = false;
    bool ended = false;
    bool failed = false;
    int failures = 0;

    ~Decoding() {
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
    }

    float* Reserve(std::size_t frames) {
        const std::size_t need = (tail + frames) * static_cast<std::size_t>(channels);
        if (buffer.size() < need) buffer.resize(need);
        return buffer.data() + tail * static_cast<std::size_t>(channels);
    }

    // Takes made frames just converted at the end of the buffer, dropping
    // those before the first frame given.
    void Keep(int made) {
        if (made <= 0) return;
        const std::int64_t drop = std::clamp<std::int64_t>(first - outAt, 0, made);
        if (drop > 0) {
            float* at = buffer.data() + tail * static_cast<std::size_t>(channels);
            std::memmove(at, at + drop * channels,
                         static_cast<std::size_t>((made - drop) * channels) * sizeof(float));
        }
        outAt += made;
        tail += static_cast<std::size_t>(made - drop);
    }

    bool MakeConverter(const AVFrame& f) {
        inFormat = static_cast<AVSampleFormat>(f.format);
        inRate = f.sample_rate;
        converter = ffmpeg::MakeResampler(f.ch_layout, inFormat, inRate, channels, rate,
                                          AV_SAMPLE_FMT_FLT, &inLayout, &outLayout);
        return converter != nullptr;
    }

    bool ConverterFits(const AVFrame& f) const {
        if (f.format != inFormat || f.sample_rate != inRate) return false;
        if (f.ch_layout.nb_channels != inLayout.nb_channels) return false;
        return f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
               av_channel_layout_compare(&f.ch_layout, &inLayout) == 0;
    }

    // Converts samples [from, nb_samples) of the decoded frame, in pieces as
    // the whole decoding converts them.
    void Convert(int from) {
        const AVFrame& f = *frame;
        const auto format = static_cast<AVSampleFormat>(f.format);
        const bool planar = av_sample_fmt_is_planar(format);
        const int count = planar ? f.ch_layout.nb_channels : 1;
        const std::size_t sampleBytes =
            static_cast<std::size_t>(av_get_bytes_per_sample(format)) *
            static_cast<std::size_t>(planar ? 1 : f.ch_layout.nb_channels);
        const std::int64_t piece = std::max<std::int64_t>(
            1, kPieceFrames * static_cast<std::int64_t>(f.sample_rate) / std::max(rate, 1));
        planes.resize(static_cast<std::size_t>(count));
        for (int done = from; done < f.nb_samples;) {
            const int n = static_cast<int>(std::min<std::int64_t>(piece, f.nb_samples - done));
            for (int i = 0; i < count; ++i) {
                planes[static_cast<std::size_t>(i)] =
                    f.extended_data[i] + static_cast<std::size_t>(done) * sampleBytes;
            }
            done += n;
            const int room = swr_get_out_samples(converter.get(), n);
            if (room <= 0) continue;
            auto* out = reinterpret_cast<std::uint8_t*>(Reserve(static_cast<std::size_t>(room)));
            Keep(swr_convert(converter.get(), &out, room, planes.data(), n));
        }
    }

    void Flush() {
        if (!converter) return;
        const int room = swr_get_out_samples(converter.get(), 0);
        if (room <= 0) return;
        auto* out = reinterpret_cast<std::uint8_t*>(Reserve(static_cast<std::size_t>(room)));
        Keep(swr_convert(converter.get(), &out, room, nullptr, 0));
    }

    // Takes the decoded frame in; false when it does not follow the frames
    // before it exactly.
    bool Take() {
        const AVFrame& f = *frame;
        if (f.nb_samples <= 0) return true;
        if (f.pts == AV_NOPTS_VALUE || f.sample_rate != times.rate) return false;
        const std::int64_t start = times.framesAt(f.pts);
        int from = 0;
        if (!fed) {
            if (start + f.nb_samples <= inStart) return true;  // still settling
            if (start > inStart) return false;
            from = static_cast<int>(inStart - start);
            if (!MakeConverter(f)) return false;
            fed = true;
        } else if (start != nextIn || !ConverterFits(f)) {
            return false;
        }
        nextIn = start + f.nb_samples;
        Convert(from);
        return true;
    }

    bool Wanted() const {
        // Packets foretold wrong may have placed what was decoded from them.
        return !state->stop.load() && (!stillWanted || stillWanted()) && sound->Ordered() &&
               !sound->ParamsChanged() && !sound->ForecastBroken();
    }

    // Decodes until some frames wait in the buffer; false at the end of the
    // sound or when the run fails.
    bool Fill() {
        while (tail == head && !ended && !failed) {
            const int err = avcodec_receive_frame(codec.get(), frame.get());
            if (err == 0) {
                failures = 0;
                const bool keep = ffmpeg::CutAtSoundEnd(*frame, sound->timeline().end,
                                                        sound->timeline().timeBase);
                if (keep && !Take()) failed = true;
                av_frame_unref(frame.get());
                continue;
            }
            if (err == AVERROR_EOF) {
                Flush();
                ended = true;
                break;
            }
            if (err != AVERROR(EAGAIN)) {
                // A damaged frame is passed over, as the whole decoding does;
                // the next frame's time tells whether the run still fits.
                if (++failures > kMostFailuresInARow) failed = true;
                continue;
            }
            if (drainSent) {
                ended = true;
                break;
            }
            if (!Wanted()) {
                failed = true;
                break;
            }
            if (!sound->WaitFor(packet)) {
                // Packets that stopped coming short of the file's end say
                // nothing of the sound's end.
                if (!sound->WaitComplete()) {
                    failed = true;
                    break;
                }
                avcodec_send_packet(codec.get(), nullptr);
                drainSent = true;
                continue;
            }
            // A packet the decoder refuses is damaged: it is passed over.
            avcodec_send_packet(codec.get(), sound->Get(packet, scratch));
            ++packet;
        }
        return tail > head;
    }
};

SoundIndex::Run::Run(std::unique_ptr<Decoding> decoding) : decoding_(std::move(decoding)) {}

SoundIndex::Run::~Run() = default;

std::size_t SoundIndex::Run::Read(float* out, std::size_t maxFrames) {
    Decoding& d = *decoding_;
    const auto channels = static_cast<std::size_t>(d.channels);
    std::size_t done = 0;
    while (done < maxFrames) {
        if (d.head == d.tail) {
            d.head = d.tail = 0;
            if (!d.Fill()) break;
        }
        const std::size_t n = std::min(d.tail - d.head, maxFrames - done);
        std::memcpy(out + done * channels, d.buffer.data() + d.head * channels,
                    n * channels * sizeof(float));
        d.head += n;
        done += n;
    }
    return done;
}

std::int64_t SoundIndex::Run::Position() const {
    const Decoding& d = *decoding_;
    return std::max(d.first, d.outAt - static_cast<std::int64_t>(d.tail - d.head));
}

bool SoundIndex::Run::AtEnd() const {
    return decoding_->ended && decoding_->head == decoding_->tail && !decoding_->failed;
}

bool SoundIndex::Run::Failed() const { return decoding_->failed; }

std::int64_t SoundIndex::Run::EndFrame() const { return decoding_->outAt; }

SoundIndex::SoundIndex(std::filesystem::path path, int channels, int rate)
    : state_(std::make_shared<ffmpeg::SoundIndexState>(std::move(path), channels, rate)) {
    ffmpeg::SoundIndexState* s = state_.get();
    s->reading = std::thread([s] {
        pthread_setname_np(pthread_self(), "sound index");
        std::unique_ptr<SoundPackets> sound;
        try {
            if (!s->stop.load()) sound = SoundPackets::Open(s->path, true, &s->stop);
        } catch (...) {
            sound.reset();
        }
        SoundPackets* packets = sound.get();
        {
            std::lock_guard lock(s->mutex);
            s->sound = std::move(sound);
            s->openDone = true;
            // An MP3's frames are counted ahead of the reading beside it.
            if (packets) {
                s->foretelling = std::thread([s, packets] {
                    pthread_setname_np(pthread_self(), "sound foresight");
                    try {
                        packets->ForetellFrames([s] { return !s->stop.load(); });
                    } catch (...) {
                    }
                });
            }
        }
        s->opened.notify_all();
        if (packets) packets->Fill([s] { return !s->stop.load(); });
    });
}

SoundIndex::~SoundIndex() {
    Stop();
    if (state_->reading.joinable()) state_->reading.join();
    if (state_->foretelling.joinable()) state_->foretelling.join();
}

void SoundIndex::Stop() {
    state_->stop.store(true);
    std::lock_guard lock(state_->mutex);
    if (state_->sound) state_->sound->Stop();
}

bool SoundIndex::DrawsNoise() const { return state_->drawsNoise.load(); }

std::optional<bool> SoundIndex::SeekableNow() const {
    const int now = state_->seekableNow.load();
    if (now < 0) return std::nullopt;
    return now == 1;
}

namespace {

// A run's decoding from frame first, its starts placed earlierPackets and
// earlierFrames before where they would be.
std::unique_ptr<SoundIndex::Run::Decoding> StartDecoding(
    const std::shared_ptr<ffmpeg::SoundIndexState>& state, const SoundPackets& sound,
    const PacketTimes& times, std::int64_t first, std::function<bool()> stillWanted,
    std::size_t earlierPackets, std::int64_t earlierFrames) {
    auto d = std::make_unique<SoundIndex::Run::Decoding>();
    d->state = state;
    d->sound = &sound;
    d->times = times;
    d->stillWanted = std::move(stillWanted);
    d->channels = state->channels;
    d->rate = state->rate;
    d->first = std::max<std::int64_t>(0, first);
    // The converter starts on a frame of the sound where its phase is that of
    // the whole decoding (a multiple of the rates' ratio), far enough ahead
    // of the first frame for its filter to have settled. Without a change
    // of rate it has nothing to settle.
    const std::int64_t in = times.rate;
    const std::int64_t out = state->rate;
    const std::int64_t common = std::gcd(in, out);
    const std::int64_t inStep = in / common;
    const std::int64_t outStep = out / common;
    const std::int64_t settle =
        in == out ? earlierFrames : SoundIndex::kResamplerSettleFrames + earlierFrames;
    const std::int64_t steps = std::max<std::int64_t>(0, (d->first - settle) / outStep);
    d->inStart = steps * inStep;
    d->outStart = steps * outStep;
    d->outAt = d->outStart;
    d->packet = ffmpeg::WarmStart(times, d->inStart, earlierPackets);
    d->codec = ffmpeg::OpenDecoder(sound.params(), sound.timeBase(), nullptr);
    if (!d->codec || !d->frame) d->failed = true;
    return d;
}

}  // namespace

std::optional<bool> SoundIndex::Seekable(const std::function<bool()>& stillWanted) {
    ffmpeg::SoundIndexState& s = *state_;
    std::lock_guard decide(s.decideMutex);
    if (s.seekable) return s.seekable;
    const SoundPackets* sound = s.Packets(stillWanted);
    if (stillWanted && !stillWanted()) return std::nullopt;
    bool seekable = false;
    // Nothing the decoding throws leaves: the song is then read from its
    // start only.
    try {
        const int own = sound ? sound->params().sample_rate : 0;
        if (sound && own >= ffmpeg::kMinSoundRate && own <= ffmpeg::kMaxSoundRate &&
            sound->timeline().LeadSamples(own) == 0) {
            s.times = ffmpeg::PacketTimesOf(*sound, own);
        }
        if (s.times) {
            // The same frames from three starts must be the same sound
            // (SoundLikeness: the same samples to a step, or for a codec that
            // draws noise, other draws of it): from the song's start, as the
            // whole decoding reads them (which the packets' times place where
            // the decoding counts them only when they leave no gap), from
            // just before them, and from earlier still for both the decoder
            // and the converter.
            const double claimed = sound->claimedSeconds();
            const double at =
                claimed > 0 ? std::min(kCheckAtSeconds, claimed / 2) : kCheckAtSeconds;
            const auto frame = static_cast<std::int64_t>(at * s.rate);
            if (frame >= 2 * kCheckFrames) {
                const auto values = static_cast<std::size_t>(kCheckFrames * s.channels);
                auto read = [&](std::int64_t first, std::size_t packets, std::int64_t frames) {
                    Run run(StartDecoding(state_, *sound, *s.times, first, stillWanted, packets,
                                          frames));
                    std::vector<float> got(values);
                    for (std::int64_t left = frame - first; left > 0;) {
                        const std::size_t n = run.Read(
                            got.data(), static_cast<std::size_t>(std::min(left, kCheckFrames)));
                        if (n == 0) return std::vector<float>();
                        left -= static_cast<std::int64_t>(n);
                    }
                    got.resize(run.Read(got.data(), kCheckFrames) *
                               static_cast<std::size_t>(s.channels));
                    return got;
                };
                const std::vector<float> near = read(frame, 0, 0);
                const std::vector<float> far =
                    read(frame, kCheckEarlierPackets, kCheckEarlierFrames);
                const std::vector<float> whole = read(0, 0, 0);
                const bool drawsNoise = platform::DrawsNoise(sound->params().codec_id);
                s.drawsNoise.store(drawsNoise);
                auto same = [&](const std::vector<float>& a, const std::vector<float>& b) {
                    if (a.size() != values || b.size() != values) return false;
                    const std::vector<std::int16_t> x = StoredSamples(a);
                    const std::vector<std::int16_t> y = StoredSamples(b);
                    return CompareDecodings(x.data(), y.data(), kCheckFrames, s.channels, s.rate,
                                            drawsNoise)
                               .likeness != Likeness::Different;
                };
                seekable = same(near, far) && same(near, whole);
            }
        }
    } catch (...) {
        seekable = false;
    }
    if (stillWanted && !stillWanted()) return std::nullopt;
    s.seekable = seekable;
    s.seekableNow.store(seekable ? 1 : 0);
    return seekable;
}

std::unique_ptr<SoundIndex::Run> SoundIndex::RunFrom(std::int64_t first,
                                                     std::function<bool()> stillWanted) {
    const std::optional<bool> seekable = Seekable(stillWanted);
    if (!seekable || !*seekable) return nullptr;
    ffmpeg::SoundIndexState& s = *state_;
    const SoundPackets* sound = s.Packets(stillWanted);
    if (!sound || !s.times) return nullptr;
    return std::unique_ptr<Run>(
        new Run(StartDecoding(state_, *sound, *s.times, first, std::move(stillWanted), 0, 0)));
}

}  // namespace platform
