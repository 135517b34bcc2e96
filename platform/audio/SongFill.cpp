#include "platform/audio/SongFill.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/audio/EngineFormat.h"
#include "platform/media/SoundLikeness.h"

namespace platform::audio {

namespace {

constexpr std::int64_t K = SongBuffer::kChunkFrames;
// Frames a decoder hands on at a time.
constexpr std::size_t kReadFrames = 8192;
// How often a decoder looks again for frames another one is writing, and the
// seeking one for where the player is while it plays.
constexpr auto kLookAgain = std::chrono::milliseconds(1);
constexpr auto kFollowThePlay = std::chrono::milliseconds(10);
constexpr auto kIdleWait = std::chrono::milliseconds(200);
// A run already this many chunks before the chunk wanted gets there first.
constexpr std::int64_t kCoveredChunks = 2;
// The front decoder gets this many chunks ahead of it (3 s) before a
// decoder started there would have settled and got there.
constexpr std::int64_t kFrontReach = 8;

std::int64_t ChunkOf(std::int64_t frame) {
    return std::clamp<std::int64_t>(frame, 0, SongBuffer::kMaxFrames - 1) / K;
}

// A decoder's frames where it compares them with another decoder's, judged
// as sound a window at a time; a meeting that follows another one at once is
// judged with the frames before it. (Frames are compared only where both
// decoders gave them: where one decoder's frames follow the other's in the
// song, the two draws of a codec's noise meet in one sample, which a filter
// over the join would take for a difference below the noise.)
class JoinWindow {
  public:
    JoinWindow()
        : theirs_(SongFill::kJoinFrames * kEngineChannels),
          mine_(SongFill::kJoinFrames * kEngineChannels) {}

    // Frames from position on: theirs (stored values) and mine.
    void Add(std::int64_t position, const std::int16_t* theirs, const float* mine, std::int64_t n,
             bool drawsNoise) {
        if (position != next_) frames_ = 0;
        next_ = position + n;
        while (n > 0) {
            const std::int64_t m = std::min(n, SongFill::kJoinFrames - frames_);
            const std::int64_t at = frames_ * kEngineChannels;
            const std::int64_t values = m * kEngineChannels;
            for (std::int64_t i = 0; i < values; ++i) {
                mine_[at + i] = StoredSample(mine[i]);
                theirs_[at + i] = theirs[i];
                steps_ = std::max(steps_, std::abs(theirs_[at + i] - mine_[at + i]));
            }
            fresh_ += m;
            frames_ += m;
            n -= m;
            mine += values;
            theirs += values;
            if (frames_ == SongFill::kJoinFrames) {
                if (fresh_ > 0) Judge(drawsNoise);
                // The later half stays for the frames after it.
                const std::int64_t kept = SongFill::kJoinFrames / 2;
                std::copy(mine_.end() - kept * kEngineChannels, mine_.end(), mine_.begin());
                std::copy(theirs_.end() - kept * kEngineChannels, theirs_.end(), theirs_.begin());
                frames_ = kept;
            }
        }
    }

    // How the frames compared since the last Conclude came out; nothing when
    // none were.
    std::optional<Likeness> Conclude(bool drawsNoise, int& steps) {
        if (fresh_ > 0) Judge(drawsNoise);
        const std::optional<Likeness> outcome = judged_ ? std::optional(worst_) : std::nullopt;
        steps = steps_;
        judged_ = false;
        worst_ = Likeness::Same;
        steps_ = 0;
        return outcome;
    }

    // Frames from elsewhere follow.
    void Forget() {
        frames_ = 0;
        next_ = -1;
    }

  private:
    void Judge(bool drawsNoise) {
        fresh_ = 0;
        judged_ = true;
        const Likeness likeness = steps_ <= kSameSteps
                                      ? Likeness::Same
                                      : CompareDecodings(theirs_.data(), mine_.data(), frames_,
                                                         kEngineChannels, kEngineRate, drawsNoise)
                                            .likeness;
        worst_ = std::max(worst_, likeness);
    }

    std::vector<std::int16_t> theirs_;
    std::vector<std::int16_t> mine_;
    std::int64_t frames_ = 0;  // in the window
    std::int64_t next_ = -1;   // the frame after the window's last
    std::int64_t fresh_ = 0;   // compared frames not judged yet
    int steps_ = 0;            // the largest difference since Conclude
    bool judged_ = false;
    Likeness worst_ = Likeness::Same;
};

}  // namespace

// Places one decoder's frames, consecutive from a frame on: writes them where
// nobody has, compares them with what another decoder wrote where it meets
// it, and (the front one, once the song must be decoded again) writes chunks
// anew.
class SongFill::Writer {
  public:
    // More: go on; Stop: it met frames already written, which agree (the
    // front decoder waits there); Done: it can place no more.
    enum class Next { More, Stop, Done };

    // lookBack: the first frames, up to the first chunk start, are only
    // compared with what is there.
    Writer(SongFill& fill, Who who, std::int64_t position, bool lookBack)
        : fill_(fill),
          who_(who),
          position_(position),
          lookBack_(lookBack),
          mine_(who == Who::Front ? fill.frontChunk_ : fill.seekChunk_),
          theirs_(who == Who::Front ? fill.seekChunk_ : fill.frontChunk_) {
        if (who_ == Who::Front) chunkCopy_.resize(K * kEngineChannels);
    }
    ~Writer() { Leave(); }

    std::int64_t Position() const { return position_; }
    // Whether it wrote a frame, or found where the song ends.
    bool Placed() const { return placed_; }

    Next Take(const float* frames, std::int64_t count) {
        while (count > 0) {
            const std::int64_t chunk = position_ / K;
            const std::int64_t offset = position_ % K;
            if (chunk != chunk_ && !Enter(chunk)) return Next::Stop;
            const std::int64_t n = std::min(count, K - offset);
            if (who_ == Who::Front) {
                std::copy(frames, frames + n * kEngineChannels,
                          chunkCopy_.begin() + offset * kEngineChannels);
            }
            std::int64_t placed = n;
            switch (mode_) {
                case Mode::Write:
                    if (!fill_.song_->Write(chunk, frames, n)) return OutOfRoom();
                    window_.Forget();
                    placed_ = true;
                    break;
                case Mode::Compare: {
                    const Next next = Compare(chunk, offset, frames, n, placed);
                    if (next != Next::More) {
                        // The front decoder has the chunk's frames in its copy,
                        // and goes on from after them if it must write again.
                        position_ += who_ == Who::Front ? n : placed;
                        return next;
                    }
                    break;
                }
                case Mode::Replace:
                    window_.Forget();
                    if (offset + n == K && !ReplaceChunk(chunk, K)) return OutOfRoom();
                    break;
            }
            position_ += placed;
            frames += placed * kEngineChannels;
            count -= placed;
        }
        return Next::More;
    }

    // The decoder gave its last frame; the sound ends at frame `at` (the
    // position, unless the sound ended before the first frame it was to give).
    void End(std::int64_t at) {
        Conclude();
        if (mode_ == Mode::Replace && position_ % K != 0) ReplaceChunk(chunk_, position_ % K);
        const std::optional<std::int64_t> end = fill_.song_->End();
        if (who_ == Who::Front || !end) {
            fill_.song_->SetEnd(at);
        } else if (*end != at) {
            fill_.Broke();
        }
        placed_ = true;
        Leave();
    }
    void End() { End(position_); }

    // After the song was found to need decoding again: the chunk the front
    // decoder is in is looked at anew.
    void Resume() { chunk_ = -1; }

    void Leave() {
        std::lock_guard lock(fill_.mutex_);
        mine_.store(-1);
        chunk_ = -1;
    }

  private:
    enum class Mode { Write, Compare, Replace };

    // Takes the chunk: false when the decoder should stop.
    bool Enter(std::int64_t chunk) {
        if (mode_ == Mode::Compare && !stopAfter_) Conclude();
        if (chunk >= SongBuffer::kMaxChunks) return false;
        SongBuffer& song = *fill_.song_;
        std::lock_guard lock(fill_.mutex_);
        chunk_ = chunk;
        const bool theirs = theirs_.load() == chunk;
        const std::int64_t filled = song.Filled(chunk);
        if (who_ == Who::Front && fill_.repair_.load()) {
            mine_.store(chunk);
            mode_ = filled == 0 && !theirs && position_ % K == 0 ? Mode::Write : Mode::Replace;
            return true;
        }
        if (lookBack_) {
            // The frames before the chunk wanted, only compared.
            lookBack_ = false;
            mine_.store(-1);
            StartMeeting(false);
            return true;
        }
        if (theirs || fill_.Whole(chunk)) {
            mine_.store(-1);
            if (!meeting_ || !stopAfter_) StartMeeting(true);
            return true;
        }
        mine_.store(chunk);
        if (filled > 0) {
            // Left by a decoder that stopped within it: compared as far as
            // it goes, then written on.
            if (!meeting_) StartMeeting(false);
            return true;
        }
        Conclude();
        mode_ = Mode::Write;
        return true;
    }

    void StartMeeting(bool stopAfter) {
        mode_ = Mode::Compare;
        stopAfter_ = stopAfter;
        compared_ = 0;
        meeting_ = true;
    }

    bool DrawsNoise() const { return fill_.drawsNoise_.load(); }

    // The meeting's outcome, once.
    void Conclude() {
        if (!meeting_) return;
        meeting_ = false;
        int steps = 0;
        const std::optional<Likeness> likeness = window_.Conclude(DrawsNoise(), steps);
        if (!likeness) return;
        switch (*likeness) {
            case Likeness::Same:
                ++(steps == 0 ? fill_.joinsExact_ : fill_.joinsWithinAStep_);
                break;
            case Likeness::OtherDraw:
                ++fill_.joinsOtherDraw_;
                break;
            case Likeness::Different:
                ++fill_.joinsBroken_;
                fill_.Broke();
                break;
        }
    }

    Next Compare(std::int64_t chunk, std::int64_t offset, const float* frames, std::int64_t n,
                 std::int64_t& placed) {
        SongBuffer& song = *fill_.song_;
        // Frames another decoder is writing are waited for.
        std::int64_t filled = song.Filled(chunk);
        while (filled < offset + n && theirs_.load() == chunk && !fill_.cancel_.load()) {
            std::this_thread::sleep_for(kLookAgain);
            filled = song.Filled(chunk);
        }
        if (fill_.cancel_.load()) return Next::Stop;
        const std::int64_t there = std::clamp<std::int64_t>(filled - offset, 0, n);
        if (there > 0) {
            theirsCopy_.resize(static_cast<std::size_t>(there * kEngineChannels));
            song.Stored(chunk, offset, there, theirsCopy_.data());
            window_.Add(position_, theirsCopy_.data(), frames, there, DrawsNoise());
            compared_ += there;
        }
        if (there == n) {
            if (!stopAfter_ || compared_ < kJoinFrames) return Next::More;
            Conclude();
            // The front decoder keeps its place; the seeking one is done.
            return Next::Stop;
        }
        // The rest of the chunk is nobody's: this decoder writes it.
        Conclude();
        placed = there;
        {
            std::lock_guard lock(fill_.mutex_);
            if (theirs_.load() == chunk) return Next::Stop;
            mine_.store(chunk);
        }
        mode_ = Mode::Write;
        if (!song.Write(chunk, frames + there * kEngineChannels, n - there)) return OutOfRoom();
        window_.Forget();
        placed = n;
        placed_ = true;
        return Next::More;
    }

    bool ReplaceChunk(std::int64_t chunk, std::int64_t frames) {
        // The seeking decoder has stopped, or stops within its packet.
        while (theirs_.load() == chunk && !fill_.cancel_.load()) {
            std::this_thread::sleep_for(kLookAgain);
        }
        return fill_.song_->Replace(chunk, chunkCopy_.data(), frames);
    }

    // No scratch memory is left: the song ends where the frames from its
    // start end.
    Next OutOfRoom() {
        fill_.song_->SetEnd(fill_.song_->DecodedFrames());
        fill_.seekable_.store(0);
        return Next::Done;
    }

    SongFill& fill_;
    const Who who_;
    std::int64_t position_;
    bool lookBack_;
    std::atomic<std::int64_t>& mine_;
    std::atomic<std::int64_t>& theirs_;
    std::int64_t chunk_ = -1;
    Mode mode_ = Mode::Write;
    bool meeting_ = false;
    bool stopAfter_ = false;
    std::int64_t compared_ = 0;
    bool placed_ = false;
    std::vector<float> chunkCopy_;  // the front decoder's frames of its chunk
    JoinWindow window_;
    std::vector<std::int16_t> theirsCopy_;
};

SongFill::SongFill(std::unique_ptr<AudioDecoder> front, std::unique_ptr<SoundIndex> index,
                   std::shared_ptr<SongBuffer> song)
    : front_(std::move(front)), index_(std::move(index)), song_(std::move(song)) {
    if (!index_) seekable_.store(0);
    frontThread_ = std::thread([this] { RunFront(); });
    seekThread_ = std::thread([this] { RunSeeker(); });
}

SongFill::~SongFill() {
    {
        std::lock_guard lock(mutex_);
        cancel_.store(true);
    }
    wake_.notify_all();
    if (index_) index_->Stop();
    frontThread_.join();
    seekThread_.join();
}

void SongFill::Want(const FillWish& wish) {
    {
        std::lock_guard lock(mutex_);
        wish_ = wish;
        ++wishes_;
        givenUp_.clear();
    }
    wake_.notify_all();
}

bool SongFill::InOrderOnly() const { return seekable_.load() == 0 || repair_.load(); }

SongFill::Joins SongFill::JoinCounts() const {
    return {joinsExact_.load(), joinsWithinAStep_.load(), joinsOtherDraw_.load(),
            joinsBroken_.load()};
}

void SongFill::Broke() {
    {
        std::lock_guard lock(mutex_);
        repair_.store(true);
    }
    wake_.notify_all();
}

std::int64_t SongFill::EndChunk() const {
    const std::optional<std::int64_t> end = song_->End();
    if (!end) return SongBuffer::kMaxChunks;
    return (*end + K - 1) / K;
}

bool SongFill::Whole(std::int64_t chunk) const {
    const std::optional<std::int64_t> end = song_->End();
    const std::int64_t frames = end ? std::clamp<std::int64_t>(*end - chunk * K, 0, K) : K;
    return song_->Filled(chunk) >= frames;
}

bool SongFill::Open(std::int64_t chunk) const {
    if (chunk < 0 || chunk >= EndChunk() || Whole(chunk)) return false;
    if (seekChunk_.load() == chunk) return false;
    if (std::find(givenUp_.begin(), givenUp_.end(), chunk) != givenUp_.end()) return false;
    const std::int64_t front = frontChunk_.load();
    // The front decoder, while it decodes, gets to the chunks just ahead of
    // it sooner than a decoder started there would.
    if (!frontParked_.load() && front >= 0 && chunk >= front && chunk <= front + kFrontReach) {
        return false;
    }
    return true;
}

std::int64_t SongFill::ChooseTarget() {
    const FillWish wish = wish_;
    std::vector<std::int64_t> anchors{wish.frame};
    if (wish.playing) anchors.push_back(song_->ReaderFrame());
    if (wish.section.active && wish.section.repeat && wish.section.out > wish.section.in) {
        anchors.push_back(wish.direction > 0 ? wish.section.in : wish.section.out);
    }
    const std::int64_t endChunk = EndChunk();
    for (const std::int64_t anchor : anchors) {
        if (wish.direction > 0) {
            // The run goes on past the start by itself.
            const std::int64_t last = std::min(endChunk - 1, ChunkOf(anchor + kLeadFrames));
            for (std::int64_t c = ChunkOf(anchor - kLeadFrames); c <= last; ++c) {
                if (Open(c)) return c;
            }
            continue;
        }
        // Backwards: the frames around the start first, in one run from the
        // lowest chunk not there; then the chunks below, the nearest first,
        // each run starting as low as the frames not there reach.
        const std::int64_t here = ChunkOf(anchor);
        for (std::int64_t c = std::max<std::int64_t>(0, here - 1);
             c <= std::min(endChunk - 1, ChunkOf(anchor + kLeadFrames)); ++c) {
            if (Open(c)) return c;
        }
        const std::int64_t lowest = ChunkOf(anchor - kAheadFrames);
        for (std::int64_t c = std::min(here - 2, endChunk - 1); c >= lowest; --c) {
            if (!Open(c)) continue;
            while (c > lowest && Open(c - 1)) --c;
            return c;
        }
    }
    // Once the front decoder waits, the parts nobody decodes yet.
    if (frontParked_.load() || frontChunk_.load() < 0) {
        for (std::int64_t c = 0; c < endChunk; ++c) {
            if (!Whole(c)) return Open(c) ? c : -1;
        }
    }
    return -1;
}

void SongFill::RunFront() {
    pthread_setname_np(pthread_self(), "song decode");
    std::vector<float> buffer(kReadFrames * kEngineChannels);
    Writer writer(*this, Who::Front, 0, false);
    // Whatever the decoder throws (out of memory on a damaged file, for one)
    // ends the song where it came, as a read error does: the song then ends
    // where it was decoded, and the process goes on.
    try {
        while (!cancel_.load()) {
            // Never past a chunk's end: where it stops, it has taken every
            // frame it read.
            const auto most = static_cast<std::size_t>(K - writer.Position() % K);
            const std::size_t got = front_->Read(buffer.data(), std::min(kReadFrames, most));
            if (got == 0) {
                writer.End();
                break;
            }
            const Writer::Next next = writer.Take(buffer.data(), static_cast<std::int64_t>(got));
            if (next == Writer::Next::More) continue;
            if (cancel_.load() || next == Writer::Next::Done) break;
            // It met what the seeking decoder wrote, and both agree: it waits
            // in case the song must be decoded again from here.
            std::unique_lock lock(mutex_);
            frontParked_.store(true);
            frontChunk_.store(-1);
            lock.unlock();
            wake_.notify_all();
            lock.lock();
            while (!cancel_.load() && !repair_.load() && !song_->IsComplete() &&
                   seekable_.load() != 0) {
                wake_.wait_for(lock, kIdleWait);
            }
            // Still parked while it ends: the song stays settled (Settled)
            // until the decoder has ended.
            if (cancel_.load() || (song_->IsComplete() && !repair_.load())) break;
            frontParked_.store(false);
            // From here every frame is this decoder's own.
            repair_.store(true);
            lock.unlock();
            wake_.notify_all();
            writer.Resume();
        }
    } catch (...) {
        failed_.store(true);
        if (!cancel_.load()) song_->SetEnd(writer.Position());
    }
    writer.Leave();
    frontEnded_.store(true);
}

void SongFill::RunSeeker() {
    pthread_setname_np(pthread_self(), "song seek");
    if (!index_) return;
    auto running = [this] { return !cancel_.load() && !repair_.load(); };
    const std::optional<bool> seekable = index_->Seekable(running);
    if (!seekable) return;
    drawsNoise_.store(index_->DrawsNoise());
    seekable_.store(*seekable ? 1 : 0);
    wake_.notify_all();
    if (!*seekable) return;
    std::vector<float> buffer(kReadFrames * kEngineChannels);
    std::unique_lock lock(mutex_);
    while (running() && seekable_.load() == 1 && !song_->IsComplete()) {
        const std::int64_t target = ChooseTarget();
        if (target < 0) {
            wake_.wait_for(lock, wish_.playing ? kFollowThePlay : kIdleWait);
            continue;
        }
        const std::uint64_t wishes = wishes_;
        seekChunk_.store(target);
        lock.unlock();
        const bool lookBack = target > 0 && song_->Filled(target - 1) == K;
        const std::int64_t first = target * K - (lookBack ? kJoinFrames : 0);
        bool preempted = false;
        bool placed = false;
        auto wanted = [&] { return running() && !preempted; };
        std::unique_ptr<SoundIndex::Run> run = index_->RunFrom(first, wanted);
        {
            Writer writer(*this, Who::Seeker, first, lookBack);
            // However the run ends, whether it got anywhere.
            struct Outcome {
                Writer& writer;
                bool& placed;
                ~Outcome() { placed = writer.Placed(); }
            } outcome{writer, placed};
            for (; run && wanted();) {
                const std::size_t got = run->Read(buffer.data(), kReadFrames);
                if (got == 0) {
                    if (run->AtEnd()) {
                        writer.End(std::min(writer.Position(), run->EndFrame()));
                    } else if (run->Failed() && running()) {
                        // Frames the packets' times cannot place: from here
                        // the song is decoded from its start only.
                        Broke();
                    }
                    break;
                }
                if (writer.Take(buffer.data(), static_cast<std::int64_t>(got)) !=
                    Writer::Next::More) {
                    break;
                }
                // A new wish elsewhere takes the decoder there, unless this
                // run is about to get there.
                std::lock_guard look(mutex_);
                if (wishes_ == wishes) continue;
                const std::int64_t wanted_chunk = ChooseTarget();
                const std::int64_t at = writer.Position() / K;
                if (wanted_chunk >= 0 &&
                    (wanted_chunk < at || wanted_chunk > at + kCoveredChunks)) {
                    preempted = true;
                }
            }
        }
        if (!run && running()) seekable_.store(0);
        lock.lock();
        // A chunk a run could do nothing for (another decoder got there
        // first) is left to the others.
        if (!placed && !preempted) givenUp_.push_back(target);
        seekChunk_.store(-1);
        wake_.notify_all();
    }
    seekChunk_.store(-1);
    lock.unlock();
    wake_.notify_all();
}

}  // namespace platform::audio
