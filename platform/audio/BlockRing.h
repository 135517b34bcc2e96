#pragma once
// A lock-free single-producer single-consumer ring of audio blocks: the
// feeder writes, the device callback reads. Neither side allocates, locks or
// waits; all blocks are allocated up front.

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/audio/AudioBlock.h"

namespace platform::audio {

class BlockRing {
  public:
    explicit BlockRing(std::size_t capacity) : blocks_(capacity) {}

    // Producer: the slot to fill next, or nullptr while the ring is full.
    AudioBlock* BeginWrite() {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= blocks_.size()) return nullptr;
        return &blocks_[tail % blocks_.size()];
    }
    void CommitWrite() {
        tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Consumer: the oldest block, or nullptr while the ring is empty.
    const AudioBlock* Front() const {
        std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &blocks_[head % blocks_.size()];
    }
    void PopFront() {
        head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Blocks in the ring as seen from either side (a moment's snapshot).
    std::size_t Size() const {
        return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
    }
    std::size_t Capacity() const { return blocks_.size(); }

  private:
    std::vector<AudioBlock> blocks_;
    alignas(64) std::atomic<std::size_t> head_{0};  // next block to read
    alignas(64) std::atomic<std::size_t> tail_{0};  // next block to write
};

}  // namespace platform::audio
