#pragma once
// Decodes a song into a SongBuffer on a worker thread, from its start to its
// end, so that playback can begin as soon as the first frames are in.

#include <atomic>
#include <memory>
#include <thread>

#include "platform/audio/SongBuffer.h"
#include "platform/media/AudioDecoder.h"

namespace platform::audio {

class SongDecodeWorker {
  public:
    // decoder gives stereo at the engine rate; it is used only by the worker.
    SongDecodeWorker(std::unique_ptr<AudioDecoder> decoder, std::shared_ptr<SongBuffer> song);
    // Cancels the decode (the worker stops after its current read) and waits.
    ~SongDecodeWorker();

    SongDecodeWorker(const SongDecodeWorker&) = delete;
    SongDecodeWorker& operator=(const SongDecodeWorker&) = delete;

  private:
    void Run();

    std::unique_ptr<AudioDecoder> decoder_;
    std::shared_ptr<SongBuffer> song_;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

}  // namespace platform::audio
