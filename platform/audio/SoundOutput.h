#pragma once
// Sound output through SDL2's audio subsystem: the default device of the
// first driver that works (PipeWire, PulseAudio, ALSA ..., or the one
// SDL_AUDIODRIVER names). Where no device can be opened, SDL's dummy driver
// takes the sound at real-time pace (whatever SDL_AUDIODRIVER says), so the
// player still keeps time on a machine without a sound card. Opened and
// closed on the GUI thread; the callback runs on SDL's audio thread.

#include <cstddef>
#include <cstdint>

#include "platform/audio/PlaybackConsumer.h"

namespace platform {

// Whether songs are heard: false when the program plays into SDL's dummy
// driver (no sound card, no sound server, or SDL_AUDIODRIVER=dummy).
bool IsRealSoundOutputAvailable();

}  // namespace platform

namespace platform::audio {

class SoundOutput {
  public:
    // Opens the device, paused; the callback runs consumer.Consume.
    explicit SoundOutput(PlaybackConsumer& consumer);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool IsOpen() const { return device_ != 0; }
    void Resume();
    void Pause();
    // Frames between the callback's hand-over and the sound leaving the
    // device: one buffer for the dummy driver (it "plays" a buffer while it
    // waits for the next), two for a real device.
    std::size_t LatencyFrames() const { return latencyFrames_; }
    std::size_t BufferFrames() const { return bufferFrames_; }

  private:
    static void Callback(void* userdata, std::uint8_t* stream, int length);

    PlaybackConsumer& consumer_;
    std::uint32_t device_ = 0;
    std::size_t bufferFrames_ = 0;
    std::size_t latencyFrames_ = 0;
};

}  // namespace platform::audio
