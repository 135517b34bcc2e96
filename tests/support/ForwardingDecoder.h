#pragma once
// A decoder that gives what a real one gives: the base of test decoders that
// change one thing about it (when it reads, what it estimates). Used on the
// thread its owner decodes on.

#include <cstddef>
#include <memory>

#include "platform/media/AudioDecoder.h"

namespace testsupport {

class ForwardingDecoder : public platform::AudioDecoder {
  public:
    explicit ForwardingDecoder(std::unique_ptr<platform::AudioDecoder> decoder)
        : decoder_(std::move(decoder)) {}

    int channels() const override { return decoder_->channels(); }
    int sampleRate() const override { return decoder_->sampleRate(); }
    double durationEstimate() const override { return decoder_->durationEstimate(); }
    std::size_t Read(float* out, std::size_t maxFrames) override {
        return decoder_->Read(out, maxFrames);
    }
    bool Seek(double seconds) override { return decoder_->Seek(seconds); }

  protected:
    const std::unique_ptr<platform::AudioDecoder> decoder_;
};

}  // namespace testsupport
