#include "platform/audio/SongDecodeWorker.h"

#include <vector>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

SongDecodeWorker::SongDecodeWorker(std::unique_ptr<AudioDecoder> decoder,
                                   std::shared_ptr<SongBuffer> song)
    : decoder_(std::move(decoder)), song_(std::move(song)) {
    thread_ = std::thread([this] { Run(); });
}

SongDecodeWorker::~SongDecodeWorker() {
    cancel_.store(true);
    thread_.join();
}

void SongDecodeWorker::Run() {
    constexpr std::size_t kReadFrames = 8192;
    // Whatever the decoder throws (out of memory on a damaged file, for one)
    // ends the song where it came, as a read error does: the song is then
    // complete as far as it was decoded, and the process goes on.
    try {
        std::vector<float> buffer(kReadFrames * kEngineChannels);
        while (!cancel_.load()) {
            std::size_t got = decoder_->Read(buffer.data(), kReadFrames);
            if (got == 0) break;
            if (!song_->Append(buffer.data(), static_cast<std::int64_t>(got))) break;
        }
    } catch (...) {
        failed_.store(true);
    }
    // A cancelled decode is left incomplete: nobody plays that song any more.
    if (!cancel_.load()) song_->MarkComplete();
}

}  // namespace platform::audio
