#include "engine/loopThread.h"

#include <cmath>
#include <string>

#include "engine/MarkSection.h"
#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "platform/audio/EngineFormat.h"
#include "platform/audio/MoviePlayer.h"

namespace engine {

namespace {
PlaybackDriver* newestLoopThread = nullptr;
// A player holding at the mark out reads the mark as its start plus its
// length, which may lie a rounding step below the mark itself.
constexpr double kAtMarkSeconds = 0.5 / platform::audio::kEngineRate;

engine::MarkSection sectionOf(const platform::MoviePlayer& player) {
    return engine::playedSection(Trainer::intSelStart, Trainer::intSelEnd, player.Duration());
}
}  // namespace

loopThread::loopThread(PlaybackWindow& window, PlaylistQueries& playlist)
    : PlaybackDriver(newestLoopThread), window_(window), playlist_(playlist) {}

loopThread* loopThread::Start(PlaybackWindow& window, PlaylistQueries& playlist) {
    auto* driver = new loopThread(window, playlist);
    driver->Run();
    return driver;
}

bool loopThread::Pass() {
    platform::MoviePlayer& player = window_.MoviePlayer1();
    if (Trainer::intPlaying != 1) {
        window_.SetPositionLabelText(Trainer::getTimecode(player.Position()));
        return false;
    }
    // A play that waits for its sound says so rather than showing a clock
    // that stands still (the song is still being read where it plays).
    const std::string shown = player.IsWaitingForSound()
                                  ? std::string(kReadingSongText)
                                  : Trainer::getTimecode(std::floor(player.Position()));
    if (shown != window_.PositionLabelText()) window_.SetPositionLabelText(shown);
    // A song without length (nothing decoded yet) keeps the playhead at 0.
    double duration = player.Duration();
    window_.ShowPlayhead(duration > 0 ? player.Position() / duration : 0.0);
    // Marks standing for the whole song end with the song (its Stop event).
    const MarkSection section = sectionOf(player);
    if (Trainer::intPlayType == PlayType::PlayMarks && !section.wholeSong &&
        player.Position() >= section.end - kAtMarkSeconds) {
        ActAtMarkOut();
    }
    return true;
}

void loopThread::ActAtMarkOut() {
    platform::MoviePlayer& player = window_.MoviePlayer1();
    if (Trainer::intRepeat == 1) {
        // The engine wraps every section long enough to loop by itself.
        if (!player.WrapsSelection()) player.SetPosition(sectionOf(player).start);
        return;
    }
    if (Trainer::intPlaylist == 1 && playlist_.checkPlaylistPlaying() &&
        !Trainer::boolMovingPlaylist &&
        playlist_.getCurrentPlaying() != playlist_.ListCount() - 1) {
        player.Stop();  // its Stop event arms the move to the next row
        return;
    }
    window_.doPause();
}

}  // namespace engine
