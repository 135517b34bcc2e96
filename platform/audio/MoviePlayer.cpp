#include "platform/audio/MoviePlayer.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "platform/audio/EngineFormat.h"
#include "platform/audio/SongFill.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/SourceReader.h"
#include "platform/audio/StretcherTiming.h"
#include "platform/media/SoundIndex.h"
#include "platform/threads/PostCall.h"
#include "platform/threads/ThreadPriority.h"

namespace platform {

using namespace audio;

namespace {

constexpr std::size_t kRingBlocks = 64;
// Blocks the feeder renders into the ring at the start of a play (and keeps
// there until it lends the rendering to the device callback): 1024 frames,
// 23 ms, and at least one device buffer and two blocks, for the device takes
// a whole buffer at a time.
constexpr std::size_t kFeedAheadBlocks = 4;
std::size_t FeedAheadBlocks(std::size_t deviceBufferFrames) {
    return std::max(kFeedAheadBlocks, (deviceBufferFrames + kBlockFrames - 1) / kBlockFrames + 2);
}
constexpr auto kFeedPeriod = std::chrono::milliseconds(2);
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);
// An idle device is paused after this long (it keeps running through short
// stops so that the fade-out is heard).
constexpr auto kPauseIdleDeviceAfter = std::chrono::seconds(1);
constexpr std::int64_t kReadyFrames = kEngineRate;  // one second
// The mark out of a selection of the whole song: past the longest song kept.
constexpr std::int64_t kWholeSongOut = SongBuffer::kMaxFrames;
// Standing closer than half a frame to the end counts as standing at it.
constexpr double kAtEdgeSeconds = 0.5 / kEngineRate;

std::int64_t NowNs() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

}  // namespace

MoviePlayer::MoviePlayer(Output output, QObject* parent)
    : QObject(parent),
      output_(output),
      shared_(kRingBlocks),
      consumer_(shared_, output == Output::Device ? &feeder_ : nullptr),
      feeder_(shared_, inbox_, output == Output::Device) {}

MoviePlayer::~MoviePlayer() {
    StopFeeder();
    device_.reset();
    fill_.reset();
}

void MoviePlayer::EnsureFeeder() {
    if (output_ == Output::Device && !feederThread_.joinable()) {
        feederThread_ = std::thread([this] { FeederLoop(); });
    }
}

void MoviePlayer::StopFeeder() {
    {
        std::lock_guard lock(deviceMutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (feederThread_.joinable()) feederThread_.join();
    std::lock_guard lock(deviceMutex_);
    quit_ = false;
}

void MoviePlayer::CloseOutput() {
    if (playing_) {
        stoppedAt_ = HeardPosition();
        playing_ = false;
        EndEpoch();
    }
    StopFeeder();
    // The last request (a stop, or no song) is taken here, with the feeder
    // thread gone: the render chain lets its song go now.
    feeder_.Reclaim();
    feeder_.Pump(0);
    std::lock_guard lock(deviceMutex_);
    device_.reset();
}

bool MoviePlayer::SetMovie(std::shared_ptr<platform::Movie> movie, std::string* reason) {
    if (playing_) {
        playing_ = false;
        EndEpoch();
    }
    fill_.reset();
    song_.reset();
    movie_.reset();
    track_.reset();
    stoppedAt_ = 0;
    durationEstimate_ = 0;
    lengthFrom_ = LengthFrom::Estimate;
    measured_.reset();
    bool playable = true;
    if (movie) {
        std::unique_ptr<AudioDecoder> decoder =
            movie->OpenDecoder(kEngineChannels, kEngineRate, reason);
        // The decoded sound goes to scratch memory: a song it has no room
        // for is refused now rather than cut short later.
        auto song = std::make_shared<SongBuffer>();
        if (decoder) {
            const double seconds = decoder->durationEstimate();
            const double frames = seconds > 0 ? std::min(seconds * kEngineRate, 9e18) : 0.0;
            if (!song->CanHold(static_cast<std::int64_t>(frames))) {
                const auto mb = static_cast<std::int64_t>(frames * kEngineChannels * 2 / (1 << 20));
                if (reason) {
                    *reason = "There is no room for its decoded sound (" + std::to_string(mb) +
                              " MB) " + song->NoRoomReason() + ".";
                }
                decoder.reset();
            }
        }
        if (decoder) {
            movie_ = std::move(movie);
            if (auto track = movie_->SoundTrack()) track_ = track->soundControls();
            durationEstimate_ = std::max(0.0, decoder->durationEstimate());
            // The feeder's first start then finds the stretcher's timing known.
            if (output_ == Output::Device) (void)TimingSoon(movie_->Quality(), 1.0, 1.0);
            song_ = std::move(song);
            fill_ = std::make_unique<SongFill>(
                std::move(decoder), movie_->OpenIndex(kEngineChannels, kEngineRate), song_);
        } else {
            playable = false;
        }
    }
    // Let the feeder drop the old song now rather than at the next play.
    Post(false, 0, direction_);
    SelectAllMBS();
    return playable;
}

bool MoviePlayer::IsReady() const {
    return song_ && (song_->IsComplete() || song_->DecodedFrames() >= kReadyFrames);
}

bool MoviePlayer::IsFullyDecoded() const {
    if (!song_) return false;
    (void)Duration();  // settles the true length once it is known
    return song_->IsComplete() && (!fill_ || fill_->Settled());
}

bool MoviePlayer::IsWaitingForSound() const {
    const std::int64_t since = shared_.waitingSinceNs.load();
    if (!playing_ || since == 0) return false;
    return NowNs() - since >=
           std::chrono::duration_cast<std::chrono::nanoseconds>(kWaitShownAfter).count();
}

double MoviePlayer::Duration() const {
    if (!song_) return 0;
    const double decoded = FramesToSeconds(static_cast<double>(song_->DecodedFrames()));
    // The end, once a decoder met it, is the song's length; before that the
    // movie's measurement of it, once the program has it. The container's
    // estimate stands in only until then: it may be seconds off (a
    // fragmented MP4's is its bytes at the rate of its first packets).
    if (const std::optional<std::int64_t> end = song_->End()) {
        if (lengthFrom_ != LengthFrom::End) {
            // The first reading of the true length: what was set against the
            // earlier one follows it (the player's own state, read by every
            // call).
            lengthFrom_ = LengthFrom::End;
            const_cast<MoviePlayer*>(this)->OnDecoded();
        }
        return FramesToSeconds(static_cast<double>(*end));
    }
    if (measured_) return std::max(*measured_, decoded);
    return std::max(durationEstimate_, decoded);
}

void MoviePlayer::SetMeasuredLength(double seconds) {
    if (!song_ || !(seconds > 0) || lengthFrom_ != LengthFrom::Estimate) return;
    measured_ = seconds;
    lengthFrom_ = LengthFrom::Measurement;
    OnDecoded();
}

void MoviePlayer::OnDecoded() {
    // The estimate the selection and the positions were set against gives
    // way to the true length.
    const double duration = Duration();
    stoppedAt_ = std::clamp(stoppedAt_, 0.0, duration);
    epochStart_ = std::clamp(epochStart_, 0.0, duration);
    if (selectedAll_) {
        SelectAllMBS();
        return;
    }
    selStart_ = SelStart();
    selLength_ = SelLength();
    SendSection();
}

void MoviePlayer::Play() {
    if (!song_ || playing_) return;
    const int direction = rate_ < 0 ? -1 : 1;
    double start = std::clamp(stoppedAt_, 0.0, Duration());
    if (direction > 0 && song_->End() && start >= Duration() - kAtEdgeSeconds) start = 0;
    if (direction < 0 && start <= kAtEdgeSeconds) start = Duration();
    playing_ = true;
    StartEpoch(start, direction);
}

void MoviePlayer::Stop() {
    if (playing_) {
        stoppedAt_ = HeardPosition();
        playing_ = false;
        EndEpoch();
    }
    emit Stopped();
}

double MoviePlayer::Position() const {
    return std::clamp(playing_ ? HeardPosition() : stoppedAt_, 0.0, Duration());
}

void MoviePlayer::SetPosition(double seconds) {
    seconds = std::clamp(seconds, 0.0, Duration());
    if (playing_) {
        StartEpoch(seconds, direction_);
    } else {
        stoppedAt_ = seconds;
        // A play from here starts as fast as one from the song's start.
        Wish(seconds, false);
    }
}

double MoviePlayer::SelStart() const { return std::clamp(selStart_, 0.0, Duration()); }

double MoviePlayer::SelLength() const {
    return std::clamp(selLength_, 0.0, Duration() - SelStart());
}

void MoviePlayer::SetSelStart(double seconds) {
    selStart_ = std::max(0.0, seconds);
    selectedAll_ = false;
    SendSection();
}

void MoviePlayer::SetSelLength(double seconds) {
    selLength_ = std::max(0.0, seconds);
    selectedAll_ = false;
    SendSection();
}

void MoviePlayer::SetSelection(double start, double length) {
    selStart_ = std::max(0.0, start);
    selLength_ = std::max(0.0, length);
    selectedAll_ = false;
    SendSection();
}

void MoviePlayer::SelectAllMBS() {
    selStart_ = 0;
    selLength_ = Duration();
    selectedAll_ = true;
    SendSection();
}

void MoviePlayer::SetPlaySelectionMBS(bool on) {
    playSelection_ = on;
    SendSection();
}

void MoviePlayer::SetLoopSelection(bool on) {
    loopSelection_ = on;
    SendSection();
}

bool MoviePlayer::WrapsSelection() const {
    if (!playSelection_ || !loopSelection_) return false;
    // The section as the feeder takes it (SendSection), cut to the song.
    std::int64_t in = std::llround(SecondsToFrames(selStart_));
    std::int64_t out =
        selectedAll_ ? kWholeSongOut : std::llround(SecondsToFrames(selStart_ + selLength_));
    if (const std::optional<std::int64_t> end = song_ ? song_->End() : std::nullopt) {
        in = std::min(in, *end);
        out = std::min(out, *end);
    }
    return out - in >= SourceReader::kMinSectionFrames;
}

void MoviePlayer::SetRate(double rate) {
    rate_ = rate;
    inbox_.rate.store(rate);
    const int direction = rate < 0 ? -1 : 1;
    if (playing_ && direction != direction_) StartEpoch(HeardPosition(), direction);
}

void MoviePlayer::SetVolume(int volume) {
    volume_ = volume;
    inbox_.volume.store(volume);
}

Section MoviePlayer::CurrentSection() const {
    Section section;
    section.active = playSelection_;
    section.repeat = loopSelection_;
    section.in = std::llround(SecondsToFrames(selStart_));
    // The whole song reaches past any end the decode may find, so that its
    // end is the song's end (with the Stop event), not a mark.
    section.out =
        selectedAll_ ? kWholeSongOut : std::llround(SecondsToFrames(selStart_ + selLength_));
    return section;
}

void MoviePlayer::SendSection() {
    const Section section = CurrentSection();
    inbox_.SetSection(section);
    Wish(playing_ ? epochStart_ : stoppedAt_, playing_);
}

void MoviePlayer::Wish(double startSeconds, bool playing) {
    if (!fill_) return;
    FillWish wish;
    wish.frame = std::llround(SecondsToFrames(std::max(0.0, startSeconds)));
    wish.direction = rate_ < 0 ? -1 : 1;
    wish.playing = playing;
    wish.section = CurrentSection();
    fill_->Want(wish);
}

void MoviePlayer::Post(bool running, double startSeconds, int direction) {
    const std::uint64_t epoch = shared_.epoch.load() + 1;
    PlayRequest request;
    request.epoch = epoch;
    request.running = running;
    request.startFrame = SecondsToFrames(startSeconds);
    request.direction = direction;
    request.song = song_;
    request.quality = movie_ ? movie_->Quality() : 127;
    request.track = track_;
    request.pitchCents = movie_ ? movie_->pitchControl() : nullptr;
    inbox_.Post(std::move(request));
    shared_.epoch.store(epoch, std::memory_order_release);
    shared_.waitingSinceNs.store(0);
    Wish(startSeconds, running);
}

void MoviePlayer::StartEpoch(double startSeconds, int direction) {
    epochStart_ = startSeconds;
    direction_ = direction;
    if (output_ == Output::Device && !OpenDevice()) {
        RefusePlay(startSeconds);
        return;
    }
    Post(true, startSeconds, direction);
    if (output_ != Output::Device) return;
    EnsureFeeder();
    std::lock_guard lock(deviceMutex_);
    device_->Resume();
    wakeRequested_ = true;
    wake_.notify_one();
}

bool MoviePlayer::OpenDevice() {
    std::lock_guard lock(deviceMutex_);
    // A device that did not open (busy, or its sound server gone) is tried
    // once more afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EnsureDevice();
        if (device_->IsOpen()) return true;
        device_.reset();
    }
    return false;
}

void MoviePlayer::RefusePlay(double atSeconds) {
    // No device takes the sound: the play ends at once, with its Stop event
    // (after the caller's own work, as an end that is heard comes).
    stoppedAt_ = atSeconds;
    playing_ = false;
    EndEpoch();
    QMetaObject::invokeMethod(
        this, [this] { emit Stopped(); }, Qt::QueuedConnection);
}

void MoviePlayer::EndEpoch() {
    Post(false, stoppedAt_, direction_);
    ClearLevels();
}

void MoviePlayer::ClearLevels() {
    shared_.levelLeft.store(0);
    shared_.levelRight.store(0);
    if (track_) {
        track_->levelLeft.store(0);
        track_->levelRight.store(0);
    }
}

void MoviePlayer::EnsureDevice() {
    if (!device_) device_ = std::make_unique<SoundOutput>(consumer_);
}

bool MoviePlayer::HasOutputDevice() const { return device_ && device_->IsOpen(); }

bool MoviePlayer::IsOutputRunning() const { return device_ && device_->IsRunning(); }

double MoviePlayer::BufferedSeconds() const {
    double frames =
        static_cast<double>(shared_.ring.Size() * kBlockFrames + consumer_.HeldFrames());
    if (device_) frames += static_cast<double>(device_->LatencyFrames());
    return FramesToSeconds(frames);
}

double MoviePlayer::HeldMark() const {
    return direction_ > 0 ? SelStart() + SelLength() : SelStart();
}

double MoviePlayer::HeardPosition() const {
    const std::uint64_t epoch = shared_.epoch.load(std::memory_order_acquire);
    const Playhead p = shared_.playhead.Read();
    if (p.epoch != epoch) return epochStart_;  // nothing of this play heard yet
    if (p.held) return HeldMark();
    // Frames handed to the device that are not heard yet.
    double lag = 0;
    if (device_) {
        double latency = static_cast<double>(device_->LatencyFrames());
        double elapsed = static_cast<double>(NowNs() - p.timeNs) * 1e-9 * kEngineRate;
        lag = std::clamp(latency - elapsed, 0.0, latency);
    }
    if (static_cast<double>(p.framesPlayed) <= lag) return epochStart_;
    // Looking back by the lag on the unfolded travel, then folding, lands on
    // the right side of a wrap, and before the loop when the play entered it
    // from outside.
    double travel = p.unfolded - p.step * lag;
    // A new start inside the play is heard from its first frame on; until
    // then the playhead reads as that start, as a seek does.
    if (!std::isnan(p.startedAt)) {
        travel = p.step >= 0 ? std::max(travel, p.startedAt) : std::min(travel, p.startedAt);
    }
    // Within one play (and one anchoring of its positions) the playhead
    // never steps back: a late callback or the clock's correction may not
    // show as a jump against the play direction.
    if (p.epoch == shown_.epoch && p.anchor == shown_.anchor) {
        travel = direction_ > 0 ? std::max(travel, shown_.travel) : std::min(travel, shown_.travel);
    }
    shown_ = {p.epoch, p.anchor, travel};
    const double position = FoldIntoLoop(travel, p.loopIn, p.loopOut, p.step);
    return std::clamp(FramesToSeconds(position), 0.0, Duration());
}

void MoviePlayer::ReportEnd() {
    const std::uint64_t ended = shared_.endedEpoch.load(std::memory_order_acquire);
    if (ended == 0 || ended == reportedEnd_) return;
    reportedEnd_ = ended;
    PostCall(this, [this, ended] { OnEnded(ended); });
}

void MoviePlayer::OnEnded(std::uint64_t epoch) {
    // A play started, sought or stopped since the end was heard has taken over.
    if (!playing_ || shared_.epoch.load() != epoch) return;
    stoppedAt_ = direction_ > 0 ? Duration() : 0.0;
    playing_ = false;
    EndEpoch();
    emit Stopped();
}

void MoviePlayer::RenderOffline(float* interleaved, std::size_t frames) {
    constexpr std::size_t kChunkFrames = 16 * kBlockFrames;
    while (frames > 0) {
        std::size_t n = std::min(frames, kChunkFrames);
        while (feeder_.Pump(n / kBlockFrames + 2) == Feeder::Status::Waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        consumer_.Consume(interleaved, n, 0);
        ReportEnd();
        interleaved += n * kEngineChannels;
        frames -= n;
    }
}

void MoviePlayer::FeederLoop() {
    pthread_setname_np(pthread_self(), "feeder");
    RaiseCurrentThreadPriority();
    // The idle second counts from the first pass that found nothing to play,
    // which comes after the request that stopped the play.
    std::optional<std::chrono::steady_clock::time_point> idleSince;
    std::unique_lock lock(deviceMutex_);
    while (!quit_) {
        const std::size_t ahead = FeedAheadBlocks(device_ ? device_->BufferFrames() : 0);
        lock.unlock();
        Feeder::Status status = Feeder::Status::Idle;
        // Nothing may leave the thread: a render that throws ends its play.
        try {
            status = feeder_.Serve(ahead);
        } catch (...) {
            feeder_.Abandon();
        }
        // How long a play has waited for its sound to be decoded.
        if (status == Feeder::Status::Waiting) {
            std::int64_t none = 0;
            shared_.waitingSinceNs.compare_exchange_strong(none, NowNs());
        } else if (status != Feeder::Status::Idle) {
            shared_.waitingSinceNs.store(0);
        }
        ReportEnd();
        lock.lock();
        auto now = std::chrono::steady_clock::now();
        // A new play wakes the feeder at once, also when it came before the
        // wait began.
        auto woken = [this] { return quit_ || wakeRequested_; };
        if (status != Feeder::Status::Idle) {
            idleSince.reset();
            wake_.wait_for(lock, kFeedPeriod, woken);
            wakeRequested_ = false;
            continue;
        }
        if (!idleSince) idleSince = now;
        if (device_ && now - *idleSince > kPauseIdleDeviceAfter && !inbox_.Request().running) {
            device_->Pause();
        }
        wake_.wait_for(lock, kIdlePeriod, woken);
        wakeRequested_ = false;
    }
}

}  // namespace platform
