#include "platform/audio/SoundOutput.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/audio/EngineFormat.h"

namespace platform::audio {

namespace {

// 10 ms: a whole number of milliseconds, so that SDL's dummy driver, which
// sleeps whole milliseconds per buffer, takes the sound at true pace.
constexpr int kDummyBufferFrames = kEngineRate / 100;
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
    SDL_AudioSpec want = WantedSpec(SilentCallback, nullptr, kDummyBufferFrames);
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return false;
    SDL_CloseAudioDevice(device);
    return true;
}

struct AudioSystem {
    bool usable = false;  // some driver, real or dummy, is up
    bool real = false;
};

// Brings SDL's audio up once per process: the first working real device, else
// the dummy driver.
const AudioSystem& System() {
    static AudioSystem system;
    static std::once_flag once;
    std::call_once(once, [] {
        // SDL would otherwise take SIGINT and SIGTERM for an event queue
        // nobody reads, and the program would no longer end on them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            if (CanOpenDevice()) {
                system.usable = true;
                system.real = std::strcmp(SDL_GetCurrentAudioDriver(), "dummy") != 0;
                return;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        // Over the user's SDL_AUDIODRIVER too: a driver named there that
        // does not work (or does not exist) must not leave the player mute
        // and without time.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        system.usable = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    });
    return system;
}

}  // namespace

SoundOutput::SoundOutput(PlaybackConsumer& consumer) : consumer_(consumer) {
    if (!System().usable) return;
    SDL_AudioSpec want = WantedSpec(&SoundOutput::Callback, this,
                                    System().real ? kRealBufferFrames : kDummyBufferFrames);
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return;
    bufferFrames_ = have.samples;
    latencyFrames_ = System().real ? 2 * bufferFrames_ : bufferFrames_;
}

SoundOutput::~SoundOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SoundOutput::Resume() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SoundOutput::Pause() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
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

bool IsRealSoundOutputAvailable() { return audio::System().real; }

}  // namespace platform
