#include "platform/media/SoundPackets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/media/FfmpegInput.h"
#include "platform/media/FileFigures.h"
#include "platform/media/Mp3Frames.h"
#include "platform/media/SoundResampler.h"
#include "platform/media/SoundTimeline.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace platform::ffmpeg {

SoundPackets::SoundPackets(const std::filesystem::path& path)
    : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

SoundPackets::~SoundPackets() {
    avcodec_parameters_free(&params_);
    if (file_ >= 0) ::close(file_);
}

std::unique_ptr<SoundPackets> SoundPackets::Open(const std::filesystem::path& path, bool foretell,
                                                 const std::atomic<bool>* stop) {
    std::unique_ptr<SoundPackets> sound(new SoundPackets(path));
    sound->format_ =
        OpenContainer(path, nullptr, stop ? InterruptOnceSet(*stop) : AVIOInterruptCB{});
    if (!sound->format_) return nullptr;
    sound->index_ = SoundStreamIndex(*sound->format_);
    if (sound->index_ < 0) return nullptr;
    // A WAV's sound in larger packets than its reader's 4 KB: a packet's cost
    // is mostly its own (allocated, read, kept, freed).
    const std::string_view container = sound->format_->iformat->name;
    if ((container == "wav" || container == "w64") && sound->format_->priv_data) {
        (void)av_opt_set_int(sound->format_->priv_data, "max_size", kRawPacketBytes, 0);
    }
    const AVStream& stream = *sound->format_->streams[sound->index_];
    sound->params_ = avcodec_parameters_alloc();
    if (!sound->params_ || avcodec_parameters_copy(sound->params_, stream.codecpar) < 0) {
        return nullptr;
    }
    sound->timeBase_ = stream.time_base;
    sound->timeline_ = TimelineOf(path, *sound->format_, stream);
    if (stream.duration > 0) {
        const std::int64_t lead =
            SaturatingDifference(sound->timeline_.soundStart, sound->timeline_.origin);
        sound->claimedSeconds_ =
            static_cast<double>(SaturatingSum(stream.duration, lead)) * av_q2d(stream.time_base);
    } else if (sound->format_->duration > 0) {
        sound->claimedSeconds_ = static_cast<double>(sound->format_->duration) / AV_TIME_BASE;
    }
    if (foretell && IsMp4Family(*sound->format_) && !sound->timeline_.lengthByDecoding) {
        sound->ForetellMp4SampleTable(*sound->format_->streams[sound->index_]);
    }
    return sound;
}

void SoundPackets::Foretell(std::size_t i, const Foretold& packet) {
    const RecordPlace place = PlaceOf(i);
    std::unique_ptr<Foretold[]>& block = foretold_[place.block];
    if (!block) {
        block = std::make_unique_for_overwrite<Foretold[]>(kFirstBlockRecords << place.block);
    }
    block[place.offset] = packet;
    foretoldCount_.store(i + 1, std::memory_order_release);
}

// An MP4's sample table tells every packet's place, size and time as the file
// opens (FFmpeg has read it whole): the packets FFmpeg's reading gives, one
// for each entry, unless its handling of an edit list drops some.
void SoundPackets::ForetellMp4SampleTable(AVStream& stream) {
    const int entries = avformat_index_get_entries_count(&stream);
    if (entries <= static_cast<int>(kFirstForetold) ||
        static_cast<std::size_t>(entries) > kMostRecords) {
        return;
    }
    // Packets dropped by the edit list are looked at only among the first
    // (the encoder's delay), which readers take from the reading.
    for (int i = static_cast<int>(kFirstForetold); i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, i);
        if (!entry || (entry->flags & AVINDEX_DISCARD_FRAME) || entry->pos < 0) return;
    }
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, i);
        Foretold packet;
        packet.pts = entry->timestamp;
        packet.filePos = entry->pos;
        packet.size = entry->size;
        packet.flags = (entry->flags & AVINDEX_KEYFRAME) ? AV_PKT_FLAG_KEY : 0;
        Foretell(static_cast<std::size_t>(i), packet);
    }
    foretoldAll_.store(true, std::memory_order_release);
}

void SoundPackets::CheckForetold(std::size_t i, const Record& read) {
    if (forecastBroken_.load() || i < foretoldFrom_.load() ||
        i >= foretoldCount_.load(std::memory_order_acquire)) {
        return;
    }
    const RecordPlace place = PlaceOf(i);
    const Foretold& told = foretold_[place.block][place.offset];
    if (told.pts != read.pts || told.size != read.size || told.filePos != read.filePos) {
        forecastBroken_.store(true, std::memory_order_release);
    }
}

namespace {

// An MP3's frames walked through their headers from a frame on: each frame's
// place and size, as long as another frame follows it (the last one carries
// the encoder's padding, which only FFmpeg's reading tells).
struct Mp3FrameWalk {
    std::vector<std::int64_t> places;
    std::vector<std::int32_t> sizes;
    std::int64_t stoppedAt = -1;  // the first frame at or past the walk's limit
    bool headersEnded = false;    // bytes that are no such frame came first
};

class Mp3Headers {
  public:
    Mp3Headers(int file, int rate, int samples)
        : file_(file),
          rate_(rate),
          samples_(samples),
          window_(SoundPackets::kForetellWindowBytes) {}
    // A frame of the song's own kind at pos.
    std::optional<MpegAudioFrame> At(std::int64_t pos) {
        std::size_t got = 0;
        const std::uint8_t* bytes = window_.Read(file_, pos, 4, got);
        if (got < 4) return std::nullopt;
        auto frame = ReadMpegAudioHeader(bytes);
        if (!frame || frame->layer != 3 || frame->rate != rate_ || frame->samples != samples_) {
            return std::nullopt;
        }
        return frame;
    }
    // The first place from pos on where a frame starts that kSyncFrames more
    // follow, before limit; nothing when wanted turns false first.
    std::optional<std::int64_t> Sync(std::int64_t pos, std::int64_t limit,
                                     const std::function<bool()>& wanted) {
        for (std::int64_t looked = 0; pos < limit; ++pos, ++looked) {
            if (looked % kSyncLookBytes == 0 && !wanted()) return std::nullopt;
            std::int64_t at = pos;
            int chained = 0;
            for (std::optional<MpegAudioFrame> frame = At(at); frame && chained <= kSyncFrames;
                 frame = At(at)) {
                at += frame->bytes;
                ++chained;
            }
            if (chained > kSyncFrames) return pos;
        }
        return std::nullopt;
    }
    Mp3FrameWalk Walk(std::int64_t pos, std::int64_t limit, const std::function<bool()>& wanted) {
        Mp3FrameWalk walk;
        std::optional<MpegAudioFrame> frame = At(pos);
        // Room for the frames of a file coded at 128 kbit/s or more.
        walk.places.reserve(static_cast<std::size_t>(std::max<std::int64_t>(limit - pos, 0) / 400));
        walk.sizes.reserve(walk.places.capacity());
        for (std::size_t n = 0; frame && pos < limit; ++n) {
            if (n % SoundPackets::kWakeForetold == 0 && !wanted()) break;
            const std::int64_t next = pos + frame->bytes;
            const std::optional<MpegAudioFrame> after = At(next);
            if (!after) break;
            walk.places.push_back(pos);
            walk.sizes.push_back(frame->bytes);
            pos = next;
            frame = after;
        }
        walk.stoppedAt = pos;
        walk.headersEnded = pos < limit;
        return walk;
    }

  private:
    static constexpr int kSyncFrames = 4;
    // How many places a search for a frame looks at between its asks
    // whether it is still wanted.
    static constexpr std::int64_t kSyncLookBytes = std::int64_t{64} << 10;
    const int file_;
    const int rate_;
    const int samples_;
    FileWindow window_;
};

}  // namespace

void SoundPackets::ForetellFrames(const std::function<bool()>& stillWanted) {
    const std::string_view container = format_->iformat->name;
    if (container != "mp3" || params_->codec_id != AV_CODEC_ID_MP3 || file_ < 0) return;
    // The frames after the last packet read so far.
    if (!WaitFor(1)) return;
    const std::size_t from = count_.load(std::memory_order_acquire);
    const Record last = At(from - 1);
    struct stat status {};
    if (last.filePos < 0 || last.size <= 0 || last.duration <= 0 || ::fstat(file_, &status) != 0) {
        return;
    }
    std::optional<MpegAudioFrame> first;
    {
        FileWindow window(4);
        std::size_t got = 0;
        const std::uint8_t* bytes = window.Read(file_, last.filePos, 4, got);
        if (got == 4) first = ReadMpegAudioHeader(bytes);
    }
    if (!first || first->layer != 3 || first->rate != params_->sample_rate ||
        first->bytes != last.size ||
        av_rescale_q(first->samples, AVRational{1, first->rate}, timeBase_) != last.duration) {
        return;
    }
    // The rest of the file in parts walked at once: each part but the first
    // from the first place where frames follow one another; where a part's
    // walk does not start where the one before it stopped, it is walked
    // again from there.
    const std::int64_t start = last.filePos + last.size;
    const std::int64_t end = status.st_size;
    const int parts = end - start > kForetellPartBytes
                          ? static_cast<int>(std::clamp<unsigned>(
                                std::thread::hardware_concurrency(), 1, kMostForetellParts))
                          : 1;
    std::vector<std::int64_t> bounds;
    for (int k = 0; k <= parts; ++k) bounds.push_back(start + (end - start) * k / parts);
    std::vector<Mp3FrameWalk> walks(static_cast<std::size_t>(parts));
    auto walkPart = [&](int k) {
        Mp3Headers headers(file_, first->rate, first->samples);
        const auto at = static_cast<std::size_t>(k);
        std::optional<std::int64_t> begin = bounds[at];
        if (k > 0) begin = headers.Sync(bounds[at], bounds[at + 1], stillWanted);
        if (begin) walks[at] = headers.Walk(*begin, bounds[at + 1], stillWanted);
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < parts; ++k) {
        try {
            helpers.emplace_back(walkPart, k);
        } catch (...) {
            break;
        }
    }
    walkPart(0);
    for (std::thread& helper : helpers) helper.join();

    // The parts joined: each starts where the one before stopped (or is
    // walked again from there), up to the first that found the headers end.
    std::vector<std::size_t> firsts;  // each part's first packet
    std::size_t count = from;
    std::int64_t expected = start;
    for (int k = 0; k < parts && stillWanted(); ++k) {
        Mp3FrameWalk& walk = walks[static_cast<std::size_t>(k)];
        const std::int64_t began = walk.places.empty() ? walk.stoppedAt : walk.places.front();
        if (began != expected) {
            Mp3Headers headers(file_, first->rate, first->samples);
            walk = headers.Walk(expected, bounds[static_cast<std::size_t>(k) + 1], stillWanted);
        }
        firsts.push_back(count);
        count = std::min(count + walk.places.size(), kMostRecords);
        if (walk.headersEnded || walk.stoppedAt < 0) break;
        expected = walk.stoppedAt;
    }
    if (count <= from) return;
    // Written by the parts at once into room made first, then told in one step.
    for (std::size_t i = from; i < count;) {
        const RecordPlace place = PlaceOf(i);
        std::unique_ptr<Foretold[]>& block = foretold_[place.block];
        const std::size_t blockRecords = kFirstBlockRecords << place.block;
        if (!block) block = std::make_unique_for_overwrite<Foretold[]>(blockRecords);
        i += blockRecords - place.offset;
    }
    auto writePart = [&](std::size_t k) {
        const Mp3FrameWalk& walk = walks[k];
        std::size_t i = firsts[k];
        const std::size_t end = k + 1 < firsts.size() ? firsts[k + 1] : count;
        for (std::size_t f = 0; i < end; ++f, ++i) {
            const RecordPlace place = PlaceOf(i);
            Foretold& packet = foretold_[place.block][place.offset];
            packet.pts =
                SaturatingSum(last.pts, last.duration * static_cast<std::int64_t>(i - from + 1));
            packet.filePos = walk.places[f];
            packet.size = walk.sizes[f];
            packet.flags = AV_PKT_FLAG_KEY;
        }
    };
    std::vector<std::thread> writers;
    for (std::size_t k = 1; k < firsts.size(); ++k) {
        try {
            writers.emplace_back(writePart, k);
        } catch (...) {
            writePart(k);
        }
    }
    writePart(0);
    for (std::thread& writer : writers) writer.join();
    foretoldFrom_.store(from);
    foretoldCount_.store(count, std::memory_order_release);
    Wake(false, false);
}

namespace {

// The least room of a packet buffer: a compressed song's packets all fit
// the first one made.
constexpr std::size_t kLeastPacketRoom = 4096;

bool SameParams(const AVCodecParameters& a, const AVCodecParameters& b) {
    return a.codec_id == b.codec_id && a.format == b.format && a.sample_rate == b.sample_rate &&
           av_channel_layout_compare(&a.ch_layout, &b.ch_layout) == 0 &&
           a.block_align == b.block_align && a.frame_size == b.frame_size &&
           a.bits_per_coded_sample == b.bits_per_coded_sample &&
           a.extradata_size == b.extradata_size &&
           (a.extradata_size <= 0 ||
            std::memcmp(a.extradata, b.extradata, static_cast<std::size_t>(a.extradata_size)) == 0);
}

}  // namespace

void SoundPackets::Fill(const std::function<bool()>& stillWanted) {
    bool complete = false;
    std::size_t count = size();
    std::size_t read = 0;
    try {
        PacketPtr packet(av_packet_alloc());
        bool more = packet != nullptr;
        while (more && !stop_.load()) {
            if (av_read_frame(format_.get(), packet.get()) < 0) {
                complete = true;
                break;
            }
            if (packet->stream_index == index_) {
                if (!SameParams(*params_, *format_->streams[index_]->codecpar)) {
                    paramsChanged_.store(true);
                }
                more = Add(*packet);
                count = size();
                if (count >= wakeAt_.load()) Wake(false, false);
            }
            av_packet_unref(packet.get());
            if (++read % kAskEveryPackets == 0 && !stillWanted()) break;
        }
    } catch (...) {
        complete = false;
    }
    // A file read whole with other packets than its table foretold.
    if (complete && foretoldAll_.load() && count_.load() != foretoldCount_.load()) {
        forecastBroken_.store(true, std::memory_order_release);
    }
    Wake(true, complete);
}

void SoundPackets::Wake(bool finished, bool complete) {
    {
        // Taken so that no reader is between its look at the count and its
        // wait.
        std::lock_guard lock(mutex_);
        wakeAt_.store(SIZE_MAX);
        if (finished) {
            finished_ = true;
            complete_ = complete;
        }
    }
    changed_.notify_all();
}

bool SoundPackets::Known(std::size_t i) const {
    if (i < count_.load(std::memory_order_acquire)) return true;
    // The first packets may carry what only the reading tells (the samples
    // the decoder drops at the start).
    return i >= kFirstForetold && i < foretoldCount_.load(std::memory_order_acquire) &&
           !ForecastBroken();
}

bool SoundPackets::WaitFor(std::size_t i) const {
    if (Known(i)) return true;
    const bool pastTheLast = AllForetold() && i >= foretoldCount_.load();
    if (pastTheLast) return false;
    const std::size_t enough = i + kWaitPackets;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Asked for before the count is looked at again: either the reading
        // sees the request, or this reader sees the packets.
        if (enough < wakeAt_.load()) wakeAt_.store(enough);
        if (count_.load() >= enough || finished_ || Known(i) ||
            (AllForetold() && i >= foretoldCount_.load())) {
            break;
        }
        changed_.wait(lock);
    }
    return Known(i);
}

bool SoundPackets::AllForetold() const {
    return foretoldAll_.load(std::memory_order_acquire) && !ForecastBroken();
}

bool SoundPackets::WaitComplete() const {
    if (AllForetold()) return true;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_; });
    return complete_;
}

bool SoundPackets::InFileAsIs(const AVPacket& packet) {
    if (file_ < 0 || packet.pos < 0 || packet.size <= 0 || !packet.data) return false;
    const auto size = static_cast<std::size_t>(packet.size);
    std::size_t got = 0;
    const std::uint8_t* bytes = compare_.Read(file_, packet.pos, size, got);
    return got == size && std::memcmp(bytes, packet.data, size) == 0;
}

bool SoundPackets::Add(const AVPacket& packet) {
    const std::size_t count = count_.load(std::memory_order_relaxed);
    if (count >= kMostRecords) return false;
    if (packet.pts == AV_NOPTS_VALUE || (count > 0 && packet.pts < lastPts_)) ordered_.store(false);
    lastPts_ = packet.pts;
    Record record;
    record.pts = packet.pts;
    record.dts = packet.dts;
    record.duration = packet.duration;
    record.flags = packet.flags;
    if (InFileAsIs(packet)) {
        record.filePos = packet.pos;
        record.size = packet.size;
    } else if (packet.size > 0 && packet.data) {
        const auto size = static_cast<std::size_t>(packet.size);
        if (size > blockLeft_) {
            if (!memory_) memory_ = std::make_unique<ScratchMemory>();
            blockLeft_ = std::max(nextBlockBytes_, size);
            nextBlockBytes_ = std::min(nextBlockBytes_ * 2, kBlockBytes);
            block_ = memory_->NewBlock(blockLeft_);
            if (!block_) {
                blockLeft_ = 0;
                return false;  // no scratch memory left: the reading ends here
            }
        }
        std::memcpy(block_, packet.data, size);
        record.data = block_;
        record.size = packet.size;
        block_ += size;
        blockLeft_ -= size;
    }
    if (packet.side_data_elems > 0) {
        std::vector<Record::Side>& sides = sides_.emplace_back();
        for (int i = 0; i < packet.side_data_elems; ++i) {
            const AVPacketSideData& side = packet.side_data[i];
            sides.push_back(
                {side.type, std::vector<std::uint8_t>(side.data, side.data + side.size)});
        }
        record.sides = &sides;
    }
    CheckForetold(count, record);
    const RecordPlace place = PlaceOf(count);
    std::unique_ptr<Record[]>& block = records_[place.block];
    if (!block) block = std::make_unique_for_overwrite<Record[]>(kFirstBlockRecords << place.block);
    block[place.offset] = record;
    count_.store(count + 1);  // seen before wakeAt_ is looked at
    return true;
}

const AVPacket* SoundPackets::Get(std::size_t i, PacketScratch& into) const {
    AVPacket& scratch = *into.packet;
    // The scratch's buffer outlives the packet: written again once the
    // decoder has let go of it, so that the decoder takes a reference to
    // the bytes instead of copying them into a buffer of its own each time.
    AVBufferRef* buffer = scratch.buf;
    scratch.buf = nullptr;
    av_packet_unref(&scratch);
    const Record record = At(i);
    const std::uint8_t* data = record.data;
    std::size_t size = static_cast<std::size_t>(record.size);
    if (record.filePos >= 0) {
        // A file cut short since is read as far as it goes: a damaged packet.
        std::size_t got = 0;
        data = into.window.Read(file_, record.filePos, size, got);
        size = got;
    }
    const std::size_t room = size + AV_INPUT_BUFFER_PADDING_SIZE;
    if (buffer && (size == 0 || !av_buffer_is_writable(buffer) || buffer->size < room)) {
        av_buffer_unref(&buffer);
    }
    if (size > 0 && !buffer) buffer = av_buffer_alloc(std::max(room, kLeastPacketRoom));
    // Without a buffer (none could be had, or the packet is empty) the
    // packet is handed on unreferenced, and the decoder copies it.
    scratch.data = const_cast<std::uint8_t*>(data);
    scratch.size = static_cast<int>(size);
    if (buffer) {
        std::memcpy(buffer->data, data, size);
        std::memset(buffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        scratch.buf = buffer;
        scratch.data = buffer->data;
    }
    scratch.pts = record.pts;
    scratch.dts = record.dts;
    scratch.duration = record.duration;
    scratch.flags = record.flags;
    scratch.stream_index = index_;
    if (record.sides) {
        for (const Record::Side& side : *record.sides) {
            std::uint8_t* copy = av_packet_new_side_data(&scratch, side.type, side.bytes.size());
            if (copy) std::memcpy(copy, side.bytes.data(), side.bytes.size());
        }
    }
    return &scratch;
}

std::unique_ptr<SpanDecoder> SpanDecoder::Open(const AVCodecParameters& params,
                                               const SoundTimeline& timeline, int channels,
                                               int rate) {
    std::unique_ptr<SpanDecoder> d(new SpanDecoder(channels, rate));
    d->codec_ = OpenDecoder(params, timeline.timeBase, nullptr);
    if (!d->codec_) return nullptr;
    d->frame_.reset(av_frame_alloc());
    if (!d->frame_) return nullptr;
    d->timeline_ = timeline;
    return d;
}

SpanDecoder::~SpanDecoder() {
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_uninit(&outLayout_);
}

bool SpanDecoder::Feed(const AVPacket* packet, const FrameFn& onFrame) {
    if (avcodec_send_packet(codec_.get(), packet) < 0 && packet) return true;
    while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
        // The encoder's padding past the sound's end is no sound.
        if (!CutAtSoundEnd(*frame_, timeline_.end, timeline_.timeBase)) {
            av_frame_unref(frame_.get());
            continue;
        }
        bool more = true;
        if (!silenceDone_ && timeline_.StartsTheSound(frame_->pts)) {
            silenceDone_ = true;
            more = GiveSilence(onFrame);
        }
        more = more && Convert(onFrame);
        av_frame_unref(frame_.get());
        if (!more) return false;
    }
    if (!packet && converter_) {  // what the converter still holds
        constexpr int kRest = 4096;
        const int frames = swr_convert(converter_.get(), Reserve(kRest), kRest, nullptr, 0);
        if (frames > 0) return onFrame(AV_NOPTS_VALUE, values_.data(), frames);
    }
    return true;
}

bool SpanDecoder::GiveSilence(const FrameFn& onFrame) {
    const std::int64_t frames = timeline_.LeadSamples(rate_);
    for (std::int64_t given = 0; given < frames;) {
        const int count = static_cast<int>(std::min(kPieceFrames, frames - given));
        Reserve(count);
        std::fill(values_.begin(), values_.end(), std::int16_t{0});
        const std::int64_t pts = SaturatingSum(
            timeline_.origin, av_rescale_q(given, AVRational{1, rate_}, timeline_.timeBase));
        given += count;
        if (!onFrame(pts, values_.data(), static_cast<std::size_t>(count))) return false;
    }
    return true;
}

std::uint8_t** SpanDecoder::Reserve(int frames) {
    values_.resize(static_cast<std::size_t>(frames) * channels_);
    out_ = reinterpret_cast<std::uint8_t*>(values_.data());
    return &out_;
}

bool SpanDecoder::ConverterFits() const {
    const AVFrame& f = *frame_;
    if (!converter_ || f.format != inFormat_ || f.sample_rate != inRate_) return false;
    if (f.ch_layout.nb_channels != inLayout_.nb_channels) return false;
    return f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
           av_channel_layout_compare(&f.ch_layout, &inLayout_) == 0;
}

bool SpanDecoder::Convert(const FrameFn& onFrame) {
    const AVFrame& f = *frame_;
    if (f.nb_samples <= 0 || f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0) return true;
    if (!ConverterFits()) {
        // The sound changed its format midway (joined MPEG files switch
        // between stereo and mono): the old converter gives what it holds,
        // then one for the new format takes over.
        if (converter_) {
            constexpr int kRest = 4096;
            const int frames = swr_convert(converter_.get(), Reserve(kRest), kRest, nullptr, 0);
            if (frames > 0 && !onFrame(AV_NOPTS_VALUE, values_.data(), frames)) return false;
        }
        inFormat_ = static_cast<AVSampleFormat>(f.format);
        inRate_ = f.sample_rate;
        converter_ = MakeResampler(f.ch_layout, inFormat_, inRate_, channels_, rate_,
                                   AV_SAMPLE_FMT_S16, &inLayout_, &outLayout_);
        if (!converter_) {
            broken_ = true;
            return false;
        }
    }
    // In pieces whose output stays within kPieceFrames, each with its own time.
    const auto format = static_cast<AVSampleFormat>(f.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? f.ch_layout.nb_channels : 1;
    const std::size_t sampleBytes = static_cast<std::size_t>(av_get_bytes_per_sample(format)) *
                                    static_cast<std::size_t>(planar ? 1 : f.ch_layout.nb_channels);
    const std::int64_t piece =
        std::max<std::int64_t>(1, kPieceFrames * static_cast<std::int64_t>(f.sample_rate) / rate_);
    planes_.resize(static_cast<std::size_t>(planes));
    for (int done = 0; done < f.nb_samples;) {
        const int count = static_cast<int>(std::min<std::int64_t>(piece, f.nb_samples - done));
        for (int i = 0; i < planes; ++i) {
            planes_[static_cast<std::size_t>(i)] =
                f.extended_data[i] + static_cast<std::size_t>(done) * sampleBytes;
        }
        std::int64_t pts = f.pts;
        if (pts != AV_NOPTS_VALUE && done > 0) {
            pts = SaturatingSum(
                pts, av_rescale_q(done, AVRational{1, f.sample_rate}, timeline_.timeBase));
        }
        done += count;
        const int capacity = std::max(swr_get_out_samples(converter_.get(), count), 1);
        const int frames =
            swr_convert(converter_.get(), Reserve(capacity), capacity, planes_.data(), count);
        if (frames <= 0) continue;
        if (!onFrame(pts, values_.data(), static_cast<std::size_t>(frames))) return false;
    }
    return true;
}

}  // namespace platform::ffmpeg
