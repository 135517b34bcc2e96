#include "playlist/RowLengths.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/StoredValues.h"
#include "platform/media/Movie.h"
#include "platform/text/Text.h"
#include "platform/threads/PostCall.h"
#include "playlist/PlaylistInternal.h"
#include "playlist/playlist.h"

namespace playlist {

namespace {

// The list's measurements: a child of the list, so that it ends (and waits
// for its worker) when the list goes, and no length comes back after that.
class RowLengths : public QObject {
  public:
    explicit RowLengths(QObject* list) : QObject(list) {}
    ~RowLengths() override { Stop(); }
    RowLengths(const RowLengths&) = delete;
    RowLengths& operator=(const RowLengths&) = delete;

    void Measure(std::uint64_t tag, platform::FolderItem file, int quality) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({tag, round_, std::move(file), quality});
        }
        ++pending_;
        queued_.notify_one();
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }

    int Pending() const { return pending_; }

    void Stop() {
        std::deque<Job> dropped;
        {
            std::lock_guard lock(mutex_);
            stopping_.store(true);
            dropped.swap(jobs_);  // songs whose measurement never started
        }
        queued_.notify_all();
        if (worker_.joinable()) worker_.join();
        stopping_.store(false);
        pending_ = 0;
        ++round_;  // lengths already on their way are dropped
    }

  private:
    struct Job {
        std::uint64_t tag = 0;
        std::uint64_t round = 0;
        platform::FolderItem file;
        int quality = 0;
    };

    void Work() {
        // At normal priority: it mostly waits, and a stop must find it awake soon.
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [this] { return stopping_.load() || !jobs_.empty(); });
                if (stopping_.load()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            const auto wanted = [this] { return !stopping_.load(); };
            // The movie and its measurement end with this block, here rather
            // than on the GUI thread.
            std::optional<double> seconds;
            double estimate = 0;
            if (std::shared_ptr<platform::Movie> movie =
                    platform::Movie::Open(job.file, job.quality)) {
                estimate = movie->EstimatedDurationMBS();
                seconds = movie->DurationMBS(wanted);
                if (!seconds) return;  // stopping
            }
            if (!wanted()) return;
            platform::PostCall(this, [this, tag = job.tag, round = job.round, seconds, estimate] {
                Arrived(tag, round, seconds, estimate);
            });
        }
    }

    // GUI thread. seconds is nothing for a song that no longer opens;
    // estimate is the container's figure the row's length cell started from.
    void Arrived(std::uint64_t tag, std::uint64_t round, std::optional<double> seconds,
                 double estimate) {
        if (round != round_) return;
        if (pending_ > 0) --pending_;
        platform::ListBox* list = detail::List();
        const int row = list ? list->RowTagged(tag) : -1;
        if (row >= 0) list->SetRowTag(row, 0);
        if (row >= 0 && seconds) {
            // A mark out stored while the row's song stood at its estimate
            // (the row played meanwhile) and still at that estimated end is
            // the song's end.
            const std::string selEnd = list->Cell(row, Column::SelEnd);
            if (!selEnd.empty()) {
                const double stored = platform::Val(selEnd);
                const double held = engine::markOutAtSongEnd(
                    stored,
                    platform::SaturatingInt32(platform::Val(list->Cell(row, Column::Length))),
                    estimate, *seconds);
                if (held != stored) {
                    list->SetCell(row, Column::SelEnd, platform::Str(held));
                    changed_ = true;
                }
            }
            const std::string text = platform::Str(platform::SaturatingInt32(*seconds));
            if (list->Cell(row, Column::Length) != text) {
                list->SetCell(row, Column::Length, text);
                changed_ = true;
            }
        }
        // Saved once the last length has come: every save writes the whole
        // file and waits for the disk.
        if (pending_ == 0 && changed_) {
            changed_ = false;
            savePlaylistIndex();
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    int pending_ = 0;          // GUI thread
    std::uint64_t round_ = 0;  // GUI thread: the stops so far
    bool changed_ = false;     // GUI thread: a length written since the last save
    std::thread worker_;
};

QPointer<RowLengths> measurements;
std::uint64_t lastTag = 0;

}  // namespace

void measureRowLength(int row, const platform::FolderItem& file, int quality) {
    platform::ListBox* list = detail::List();
    if (file.isNil() || !detail::HasRow(row)) return;
    if (!measurements || measurements->parent() != list) measurements = new RowLengths(list);
    const std::uint64_t tag = ++lastTag;
    list->SetRowTag(row, tag);
    measurements->Measure(tag, file, quality);
}

int lengthsPending() {
    const platform::ListBox* list = detail::List();
    return measurements && measurements->parent() == list ? measurements->Pending() : 0;
}

void stopMeasuringLengths() {
    if (measurements) measurements->Stop();
}

}  // namespace playlist
