#pragma once
// Sound output through SDL2's audio subsystem: the default device of the
// first driver that works (PipeWire, PulseAudio, ALSA ..., or the one
// SDL_AUDIODRIVER names). Where no real device can be opened (no sound card,
// no sound server, a driver named there that does not work, or SDL's own
// dummy driver), a thread of ours takes the sound by the steady clock, a
// small buffer at a time, so that the player still keeps true time. Opened
// and closed on the GUI thread; the callback runs on SDL's audio thread or
// on that clock thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/PlaybackConsumer.h"

namespace platform {

// Whether songs are heard: false when the program plays to the clock (no
// sound card, no sound server, or SDL_AUDIODRIVER=dummy).
bool IsRealSoundOutputAvailable();

}  // namespace platform

namespace platform::audio {

// Lets SDL's audio go, so that the next output (or question above) chooses
// the driver afresh, SDL_AUDIODRIVER read again: for tests that try drivers
// one after another in one process. False, and nothing let go, while any
// output is open. GUI thread.
bool ReleaseSoundSystem();

class SoundOutput {
  public:
    // Opens the device, paused; the callback runs consumer.Consume.
    explicit SoundOutput(PlaybackConsumer& consumer);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool IsOpen() const { return device_ != 0 || clock_.joinable(); }
    void Resume();
    void Pause();
    // Taking sound now (resumed).
    bool IsRunning();
    // Frames between the callback's hand-over and the sound leaving the
    // device: one buffer for the clock (it "plays" a buffer while it waits
    // for the next), two for a real device.
    std::size_t LatencyFrames() const { return latencyFrames_; }
    std::size_t BufferFrames() const { return bufferFrames_; }

  private:
    static void Callback(void* userdata, std::uint8_t* stream, int length);
    void ClockLoop();

    PlaybackConsumer& consumer_;
    // Playing to the clock.
    std::thread clock_;
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool clockRunning_ = false;
    bool clockQuit_ = false;
    std::vector<float> clockBuffer_;
    std::uint32_t device_ = 0;
    std::size_t bufferFrames_ = 0;
    std::size_t latencyFrames_ = 0;
};

}  // namespace platform::audio
