#include "platform/audio/SoundOutput.h"

#include <SDL2/SDL.h>
#include <pthread.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/audio/EngineFormat.h"
#include "platform/threads/ThreadPriority.h"

namespace platform::audio {

namespace {

// 5.8 ms: the clock takes a block at a time, so that a change is heard soon.
constexpr std::size_t kClockBufferFrames = kBlockFrames;
// Behind by more than this (the machine was suspended, or the thread held
// back), the clock starts afresh rather than catch up at full speed.
constexpr auto kMostBehind = std::chrono::milliseconds(100);
// Only to see whether a device opens.
constexpr int kProbeBufferFrames = 1024;
// About 46 ms for a real device: SDL keeps no more than one buffer queued at
// a sound server, so a buffer of 10 ms ran dry (an audible gap) whenever a
// loaded machine held SDL's thread or the server back for longer.
constexpr int kRealBufferFrames = 2048;

SDL_AudioSpec WantedSpec(SDL_AudioCallback callback, void* userdata, int frames) {
    SDL_AudioSpec spec{};
    spec.freq = kEngineRate;
    spec.format = AUDIO_F32SYS;
    spec.channels = kEngineChannels;
    spec.samples = static_cast<std::uint16_t>(frames);
    spec.callback = callback;
    spec.userdata = userdata;
    return spec;
}

void SilentCallback(void*, std::uint8_t* stream, int length) { std::memset(stream, 0, length); }

bool CanOpenDevice() {
    SDL_AudioSpec want = WantedSpec(SilentCallback, nullptr, kProbeBufferFrames);
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return false;
    SDL_CloseAudioDevice(device);
    return true;
}

struct AudioSystem {
    std::mutex mutex;
    bool chosen = false;  // the driver was tried
    bool real = false;    // SDL opens a real device
    int outputs = 0;      // SoundOutputs alive
};

AudioSystem& SystemState() {
    static AudioSystem system;
    return system;
}

// Under the system's mutex: brings SDL's audio up, with the first real
// device, unless that was tried already; without one SDL is let go and the
// clock takes the sound.
bool ChooseLocked(AudioSystem& system) {
    if (system.chosen) return system.real;
    system.chosen = true;
    // SDL would otherwise take SIGINT and SIGTERM for an event queue nobody
    // reads, and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return system.real = false;
    system.real = std::strcmp(SDL_GetCurrentAudioDriver(), "dummy") != 0 && CanOpenDevice();
    if (!system.real) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return system.real;
}

// Whether the outputs are real devices; SDL's audio comes up on the first
// question, once until it is let go.
bool SystemIsReal() {
    AudioSystem& system = SystemState();
    std::lock_guard lock(system.mutex);
    return ChooseLocked(system);
}

// Counts a SoundOutput in; its answer: real or the clock.
bool OpenOutput() {
    AudioSystem& system = SystemState();
    std::lock_guard lock(system.mutex);
    ++system.outputs;
    return ChooseLocked(system);
}

void CloseOutput() {
    AudioSystem& system = SystemState();
    std::lock_guard lock(system.mutex);
    --system.outputs;
}

}  // namespace

bool ReleaseSoundSystem() {
    AudioSystem& system = SystemState();
    std::lock_guard lock(system.mutex);
    if (system.outputs > 0) return false;
    if (system.chosen && system.real) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    system.chosen = system.real = false;
    return true;
}

SoundOutput::SoundOutput(PlaybackConsumer& consumer) : consumer_(consumer) {
    if (!OpenOutput()) {
        bufferFrames_ = latencyFrames_ = kClockBufferFrames;
        clockBuffer_.resize(kClockBufferFrames * kEngineChannels);
        clock_ = std::thread([this] { ClockLoop(); });
        return;
    }
    SDL_AudioSpec want = WantedSpec(&SoundOutput::Callback, this, kRealBufferFrames);
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return;
    bufferFrames_ = have.samples;
    latencyFrames_ = 2 * bufferFrames_;
}

SoundOutput::~SoundOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (clock_.joinable()) {
        {
            std::lock_guard lock(clockMutex_);
            clockQuit_ = true;
        }
        clockWake_.notify_all();
        clock_.join();
    }
    CloseOutput();
}

void SoundOutput::Resume() {
    // Pausing or resuming waits for a callback amid its rendering: not when
    // the device runs already (every start and seek comes here).
    if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) {
        SDL_PauseAudioDevice(device_, 0);
    }
    if (clock_.joinable()) {
        std::lock_guard lock(clockMutex_);
        clockRunning_ = true;
        clockWake_.notify_all();
    }
}

void SoundOutput::Pause() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
    if (clock_.joinable()) {
        std::lock_guard lock(clockMutex_);
        clockRunning_ = false;
    }
}

bool SoundOutput::IsRunning() {
    if (device_ != 0) return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
    std::lock_guard lock(clockMutex_);
    return clock_.joinable() && clockRunning_;
}

void SoundOutput::ClockLoop() {
    pthread_setname_np(pthread_self(), "sound clock");
    RaiseCurrentThreadPriority();
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(FramesToSeconds(static_cast<double>(kClockBufferFrames))));
    std::unique_lock lock(clockMutex_);
    Clock::time_point next = Clock::now();
    bool wasRunning = false;
    while (!clockQuit_) {
        if (!clockRunning_) {
            wasRunning = false;
            clockWake_.wait(lock, [this] { return clockQuit_ || clockRunning_; });
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (!wasRunning || now - next > kMostBehind) next = now;
        wasRunning = true;
        lock.unlock();
        consumer_.Consume(
            clockBuffer_.data(), kClockBufferFrames,
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count());
        lock.lock();
        // The next buffer is due when this one has "played": the pace is the
        // clock's, whatever the wait's own lateness.
        next += period;
        clockWake_.wait_until(lock, next, [this] { return clockQuit_ || !clockRunning_; });
    }
}

void SoundOutput::Callback(void* userdata, std::uint8_t* stream, int length) {
    auto* self = static_cast<SoundOutput*>(userdata);
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::size_t frames = static_cast<std::size_t>(length) / (sizeof(float) * kEngineChannels);
    self->consumer_.Consume(reinterpret_cast<float*>(stream), frames,
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace platform::audio

namespace platform {

bool IsRealSoundOutputAvailable() { return audio::SystemIsReal(); }

}  // namespace platform
