// Bringing the sound output up leaves SIGINT and SIGTERM to the program: the
// sound library must not take them for an event queue that nobody reads.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/audio/SoundOutput.h"

namespace {

TEST(SoundOutputSignals, InterruptAndTerminateStillEndTheProgram) {
    // A fresh process for each signal: the output comes up once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                std::signal(signal, SIG_DFL);
                platform::IsRealSoundOutputAvailable();
                std::raise(signal);
                std::exit(0);
            },
            testing::KilledBySignal(signal), "")
            << signal;
    }
}

}  // namespace
