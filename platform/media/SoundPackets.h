#pragma once
// A file's sound stream read packet by packet and kept, and decoders that
// turn those packets into interleaved signed 16-bit frames. Private to
// platform/media (the parallel span decoding).

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/files/ScratchMemory.h"
#include "platform/media/FfmpegPtr.h"
#include "platform/media/FileWindow.h"
#include "platform/media/SoundTimeline.h"

namespace platform::ffmpeg {

// What a reader of SoundPackets needs of its own: the packet it is given and
// the window its bytes are read through.
struct PacketScratch {
    PacketPtr packet{av_packet_alloc()};
    FileWindow window;
};

// Every packet of the sound a movie plays, kept without holding a long
// song's bytes in the program's own memory: their times in memory, their
// bytes read again from the file where the file holds them as they are
// (checked as they are kept), else in scratch memory (mapped from an
// unnamed temporary file). Filled by one thread (Fill) while any number read
// the packets already there.
class SoundPackets {
  public:
    // Nothing when the file cannot be read or has no sound. With foretell,
    // packets are told ahead of the reading where the file tells them without
    // being read in order: an MP4's sample table as it opens, an MP3's frame
    // headers (ForetellFrames). Readers see a packet foretold (past the first
    // kFirstForetold) as soon as it is; the reading checks each against the
    // packet it reads, and a packet foretold wrong ends the foretelling
    // (ForecastBroken).
    // A stop given (outliving the packets) ends the opening and the reading
    // inside FFmpeg once it is set.
    static std::unique_ptr<SoundPackets> Open(const std::filesystem::path& path,
                                              bool foretell = false,
                                              const std::atomic<bool>* stop = nullptr);
    ~SoundPackets();
    SoundPackets(const SoundPackets&) = delete;
    SoundPackets& operator=(const SoundPackets&) = delete;

    // The sound's parameters and time base as the file was opened: decoders
    // start from these while the packets are still being read.
    const AVCodecParameters& params() const { return *params_; }
    AVRational timeBase() const { return timeBase_; }
    // The claimed length of the sound in seconds; 0 when unknown.
    double claimedSeconds() const { return claimedSeconds_; }
    // The sound on the song's timeline, in the time base.
    const SoundTimeline& timeline() const { return timeline_; }

    // Reads the packets to the end of the file, or until stillWanted turns
    // false (asked every kAskEveryPackets packets read, of any stream: a
    // movie's pictures count too) or Stop is called. Nothing it throws leaves
    // it.
    void Fill(const std::function<bool()>& stillWanted);
    static constexpr std::size_t kAskEveryPackets = 64;
    // A WAV's packets are read this size.
    static constexpr std::int64_t kRawPacketBytes = std::int64_t{64} << 10;
    void Stop() { stop_.store(true); }
    // An MP3's frames, counted through their headers ahead of the reading
    // (each frame but the last, whose packet carries the encoder's padding),
    // until the headers end or stillWanted turns false; nothing for other
    // files. One thread, besides the one that reads.
    void ForetellFrames(const std::function<bool()>& stillWanted);
    // A packet foretold was not the one read: readers see the packets read
    // only, and what they decoded past those may be wrong.
    bool ForecastBroken() const { return forecastBroken_.load(std::memory_order_acquire); }
    static constexpr std::size_t kFirstForetold = 64;
    // An MP3's headers are read through windows this large, and readers
    // waiting are woken after every so many frames foretold.
    static constexpr std::size_t kForetellWindowBytes = std::size_t{1} << 20;
    static constexpr std::size_t kWakeForetold = 4096;
    // A file longer than this is walked in parts at once, at most so many.
    static constexpr std::int64_t kForetellPartBytes = std::int64_t{16} << 20;
    static constexpr unsigned kMostForetellParts = 4;
    // Waits until packet i is there (and, when it was not, a few more, so
    // that a reader that keeps up with the reading is not woken for every
    // packet); false when the reading ended before it.
    bool WaitFor(std::size_t i) const;
    // Waits until the reading ended; whether it read the whole file.
    bool WaitComplete() const;
    // False once a packet came without a time or earlier than the one before.
    bool Ordered() const { return ordered_.load(); }
    // True once the stream's parameters changed from those above (joined
    // MPEG files switch between stereo and mono).
    bool ParamsChanged() const { return paramsChanged_.load(); }
    // The stream's parameters as they are once every packet is read (after
    // WaitComplete).
    const AVCodecParameters& ReadParams() const { return *format_->streams[index_]->codecpar; }

    // The packets there now (read, or foretold); each of them may be read.
    std::size_t size() const {
        const std::size_t read = count_.load(std::memory_order_acquire);
        if (forecastBroken_.load(std::memory_order_acquire)) return read;
        const std::size_t told = foretoldCount_.load(std::memory_order_acquire);
        return told > std::max(read, kFirstForetold) ? told : read;
    }
    bool empty() const { return size() == 0; }
    std::int64_t pts(std::size_t i) const { return At(i).pts; }
    std::int64_t duration(std::size_t i) const { return At(i).duration; }
    // Packet i, made in scratch: its bytes in a buffer of the scratch's
    // own, which the decoder references, and which is written again for a
    // later packet once the decoder has let go of it.
    const AVPacket* Get(std::size_t i, PacketScratch& scratch) const;

  private:
    explicit SoundPackets(const std::filesystem::path& path);
    bool Add(const AVPacket& packet);
    // Wakes the readers waiting; finished: the reading ended.
    void Wake(bool finished, bool complete);

    // Bytes kept together in one block of scratch memory: the first block
    // small, each next one twice as large up to the most, so that a short
    // file's few bytes take no large block.
    static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
    static constexpr std::size_t kBlockBytes = std::size_t{16} << 20;
    struct Record {
        struct Side {
            AVPacketSideDataType type;
            std::vector<std::uint8_t> bytes;
        };
        std::int64_t pts = 0, dts = 0, duration = 0;
        const std::uint8_t* data = nullptr;  // in the store
        std::int64_t filePos = -1;           // else at this offset of the file
        int size = 0;
        int flags = 0;
        const std::vector<Side>* sides = nullptr;
    };
    bool InFileAsIs(const AVPacket& packet);
    // A packet foretold: where it lies, and its time (its duration, which no
    // reader of packets ahead of the reading uses, is not kept).
    struct Foretold {
        std::int64_t pts = 0;
        std::int64_t filePos = 0;
        std::int32_t size = 0;
        std::int32_t flags = 0;
    };
    Record At(std::size_t i) const {
        const RecordPlace place = PlaceOf(i);
        if (i < count_.load(std::memory_order_acquire)) return records_[place.block][place.offset];
        const Foretold& told = foretold_[place.block][place.offset];
        Record record;
        record.pts = record.dts = told.pts;
        record.filePos = told.filePos;
        record.size = told.size;
        record.flags = told.flags;
        return record;
    }
    // Every packet of the file was foretold, and none found wrong yet.
    bool AllForetold() const;
    // Packet i may be read: read, or foretold (past the first ones).
    bool Known(std::size_t i) const;
    // Foretelling: records kept beside those read, at the same places.
    void Foretell(std::size_t i, const Foretold& packet);
    void ForetellMp4SampleTable(AVStream& stream);
    // The packet read at i against the one foretold there.
    void CheckForetold(std::size_t i, const Record& read);

    // Records kept in blocks that never move: a long song's hundreds of
    // thousands are never copied to a larger array, and readers find them
    // while more come. Block b holds kFirstBlockRecords << b records, so that
    // a short file's few packets take a small block and a long song's take
    // a few dozen.
    static constexpr std::size_t kFirstBlockRecords = 64;
    static constexpr std::size_t kMostBlocks = 24;
    static constexpr std::size_t kMostRecords = std::size_t{1} << 29;
    static_assert(kFirstBlockRecords * ((std::size_t{1} << kMostBlocks) - 1) >= kMostRecords);
    struct RecordPlace {
        std::size_t block;
        std::size_t offset;
    };
    static RecordPlace PlaceOf(std::size_t i) {
        const std::size_t block = std::bit_width(i / kFirstBlockRecords + 1) - 1;
        return {block, i - kFirstBlockRecords * ((std::size_t{1} << block) - 1)};
    }
    // Packets a reader waits for at least.
    static constexpr std::size_t kWaitPackets = 1024;

    int file_ = -1;  // the song, for reading packets again
    FormatPtr format_;
    int index_ = -1;
    AVCodecParameters* params_ = nullptr;
    AVRational timeBase_{1, 1};
    double claimedSeconds_ = 0;
    SoundTimeline timeline_;

    // The filling thread's.
    FileWindow compare_;
    std::int64_t lastPts_ = 0;
    std::deque<std::vector<Record::Side>> sides_;
    std::array<std::unique_ptr<Record[]>, kMostBlocks> records_;
    std::unique_ptr<ScratchMemory> memory_;  // made when a packet first needs it
    std::uint8_t* block_ = nullptr;
    std::size_t blockLeft_ = 0;
    std::size_t nextBlockBytes_ = kFirstBlockBytes;

    std::atomic<std::size_t> count_{0};
    // Packets foretold: foretold_ holds [foretoldFrom_, foretoldCount_).
    std::array<std::unique_ptr<Foretold[]>, kMostBlocks> foretold_;
    std::atomic<std::size_t> foretoldFrom_{0};
    std::atomic<std::size_t> foretoldCount_{0};
    std::atomic<bool> foretoldAll_{false};  // the last packet was foretold
    std::atomic<bool> forecastBroken_{false};
    std::atomic<bool> ordered_{true};
    std::atomic<bool> paramsChanged_{false};
    std::atomic<bool> stop_{false};
    // The packet count at which a reader waits to be woken.
    mutable std::atomic<std::size_t> wakeAt_{SIZE_MAX};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool finished_ = false;  // under mutex_
    bool complete_ = false;  // under mutex_
};

// One decoder of the sound stream with its conversion to the delivered
// channels and rate.
class SpanDecoder {
  public:
    // Receives each converted run of frames with its time (AV_NOPTS_VALUE when
    // the decoder gives none); returns false to stop.
    using FrameFn =
        std::function<bool(std::int64_t pts, const std::int16_t* values, std::size_t frames)>;

    // Decoded frames are cut at the timeline's end, and the silence the
    // song opens with comes before the frame that starts the sound.
    static std::unique_ptr<SpanDecoder> Open(const AVCodecParameters& params,
                                             const SoundTimeline& timeline, int channels, int rate);
    ~SpanDecoder();

    // Decodes one packet (nullptr drains the decoder and the converter) and
    // hands on every frame it gives; false once onFrame said stop or the sound
    // could not be converted. Damaged packets are skipped.
    bool Feed(const AVPacket* packet, const FrameFn& onFrame);
    // The sound could not be converted to the delivered format.
    bool broken() const { return broken_; }

  private:
    SpanDecoder(int channels, int rate) : channels_(channels), rate_(rate) {}
    // Output frames converted at a time at most.
    static constexpr std::int64_t kPieceFrames = 16384;

    std::uint8_t** Reserve(int frames);
    bool ConverterFits() const;
    bool Convert(const FrameFn& onFrame);
    // The silence before the frame that starts the sound.
    bool GiveSilence(const FrameFn& onFrame);

    int channels_;
    int rate_;
    CodecPtr codec_;
    FramePtr frame_;
    ResamplerPtr converter_;
    SoundTimeline timeline_;  // in the packets' time base
    bool silenceDone_ = false;
    // The input the converter was made for.
    AVSampleFormat inFormat_ = AV_SAMPLE_FMT_NONE;
    int inRate_ = 0;
    std::vector<const std::uint8_t*> planes_;
    AVChannelLayout inLayout_{};
    AVChannelLayout outLayout_{};
    std::vector<std::int16_t> values_;
    std::uint8_t* out_ = nullptr;
    bool broken_ = false;
};

}  // namespace platform::ffmpeg
