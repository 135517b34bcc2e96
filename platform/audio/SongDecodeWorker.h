#pragma once
// Decodes a song into a SongBuffer on a worker thread, from its start to its
// end, so that playback can begin as soon as the first frames are in. Made
// and destroyed on the GUI thread; nothing escapes the worker.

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

    // The decoder threw: the song was cut where it did.
    bool Failed() const { return failed_.load(); }

  private:
    void Run();

    std::unique_ptr<AudioDecoder> decoder_;
    std::shared_ptr<SongBuffer> song_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace platform::audio
