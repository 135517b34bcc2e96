#pragma once
// What the GUI thread tells the feeder: the current play request (start,
// seek, stop, a new song) under a mutex that the GUI and feeder threads take
// (the device callback only tries it), and the live settings as atomics read
// for every block.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/audio/SongBuffer.h"
#include "platform/audio/SourceReader.h"
#include "platform/media/Movie.h"

namespace platform::audio {

struct PlayRequest {
    std::uint64_t epoch = 0;
    bool running = false;
    double startFrame = 0;
    int direction = 1;
    std::shared_ptr<const SongBuffer> song;
    int quality = 127;
    std::shared_ptr<TrackSoundControls> track;        // bass, treble, balance, meter
    std::shared_ptr<std::atomic<double>> pitchCents;  // the movie's pitch
};

class FeederInbox {
  public:
    void Post(PlayRequest request) {
        std::lock_guard lock(mutex_);
        request_ = std::move(request);
        requestVersion_.fetch_add(1, std::memory_order_release);
    }
    std::uint64_t RequestVersion() const { return requestVersion_.load(std::memory_order_acquire); }
    PlayRequest Request() const {
        std::lock_guard lock(mutex_);
        return request_;
    }
    // The request with its version, taken together: a request posted in
    // between is never taken twice nor counted as taken.
    PlayRequest Request(std::uint64_t& version) const {
        std::lock_guard lock(mutex_);
        version = requestVersion_.load(std::memory_order_relaxed);
        return request_;
    }

    void SetSection(const Section& section) {
        std::lock_guard lock(mutex_);
        section_ = section;
        sectionVersion_.fetch_add(1, std::memory_order_release);
    }
    std::uint64_t SectionVersion() const { return sectionVersion_.load(std::memory_order_acquire); }
    Section GetSection() const {
        std::lock_guard lock(mutex_);
        return section_;
    }
    Section GetSection(std::uint64_t& version) const {
        std::lock_guard lock(mutex_);
        version = sectionVersion_.load(std::memory_order_relaxed);
        return section_;
    }

    // The same without waiting (nothing while the GUI thread is posting a
    // section): for the device callback.
    std::optional<Section> TryGetSection(std::uint64_t& version) const {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return std::nullopt;
        version = sectionVersion_.load(std::memory_order_relaxed);
        return section_;
    }

    std::atomic<double> rate{1.0};
    std::atomic<int> volume{256};

  private:
    mutable std::mutex mutex_;
    PlayRequest request_;
    Section section_;
    std::atomic<std::uint64_t> requestVersion_{0};
    std::atomic<std::uint64_t> sectionVersion_{0};
};

}  // namespace platform::audio
