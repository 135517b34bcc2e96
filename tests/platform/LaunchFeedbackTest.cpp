// The launcher's startup notification: the message that ends a launch, cut
// into client messages, and delivered to a listener on a real X server's
// root window (Xvfb; skipped where there is none).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/gui/LaunchFeedback.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/QtTestApp.h"

namespace {

using namespace std::chrono_literals;

// A plain id goes in unquoted. A space makes the value quoted, and inside the quotes each quote or
// backslash gets a backslash: q"b\e becomes "q\"b\\e".
TEST(LaunchFeedback, TheRemoveMessageQuotesWhatWouldEndItsValue) {
    struct Case {
        const char* id;
        const char* message;
    };
    const Case cases[] = {
        {"gio-open-1234-host-song_TIME5678", "remove: ID=gio-open-1234-host-song_TIME5678"},
        {"with space", "remove: ID=\"with space\""},
        {"q\"b\\e", "remove: ID=\"q\\\"b\\\\e\""},
    };
    // Each failure is labelled with the id that produced it.
    for (const Case& c : cases) EXPECT_EQ(platform::StartupRemoveMessage(c.id), c.message) << c.id;
}

// A desktop may set both ids, and different: each windowing platform ends
// the launch by its own, and by the other only when its own is missing.
TEST(LaunchFeedback, EachPlatformEndsTheLaunchByItsOwnId) {
    // Both ids set and different, so each case shows which one a platform prefers.
    const platform::LaunchIds both{.startupId = "x-launch_TIME7", .activationToken = "token-8"};
    struct Case {
        const char* platform;
        platform::LaunchIds ids;
        const char* id;
    };
    // xcb takes startupId and both Wayland names take activationToken; each falls back to the
    // other id when its own is empty, and offscreen with no ids gives "".
    const Case cases[] = {
        {.platform = "xcb", .ids = both, .id = "x-launch_TIME7"},
        {.platform = "wayland", .ids = both, .id = "token-8"},
        {.platform = "wayland-egl", .ids = both, .id = "token-8"},
        {.platform = "xcb",
         .ids = {.startupId = "", .activationToken = "token-8"},
         .id = "token-8"},
        {.platform = "wayland",
         .ids = {.startupId = "x-launch_TIME7", .activationToken = ""},
         .id = "x-launch_TIME7"},
        {.platform = "offscreen", .ids = {}, .id = ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::LaunchIdOn(c.platform, c.ids), c.id)
            << c.platform << " " << c.ids.startupId << " " << c.ids.activationToken;
}

// For a message of length n the chunk count is n/20 + 1, so the ending zero always fits. For
// example, 19 bytes fit one chunk with its zero, 20 bytes need a second chunk of zeros, and 0
// bytes give a single chunk of zeros.
TEST(LaunchFeedback, AMessageIsCutIntoTwentyBytesWithItsEndingZero) {
    for (const std::size_t length : {0, 1, 19, 20, 21, 39, 40, 200}) {
        std::string message;
        // Letters a to z repeated, so the message has no zero byte of its own to confuse the
        // padding check.
        for (std::size_t i = 0; i < length; ++i) message += static_cast<char>('a' + i % 26);
        const auto chunks = platform::StartupMessageChunks(message);
        EXPECT_EQ(chunks.size(), length / 20 + 1) << length;
        std::string joined;
        // Whole chunks are appended with their size, so the zeros after the message are kept for
        // the next check.
        for (const auto& chunk : chunks) joined.append(chunk.data(), chunk.size());
        EXPECT_EQ(joined.substr(0, length), message) << length;
        // Everything after the message's own bytes must be zero padding.
        EXPECT_EQ(joined.find_first_not_of('\0', length), std::string::npos) << length;
    }
}

// A real exchange: a listener on the root window of the test's own X server and a separate xcb
// connection as sender.
TEST(LaunchFeedback, AListenerOnTheRootWindowReadsTheRemoveMessageWhole) {
    testsupport::ensureQtApp();
    testsupport::OwnXServer x;
    if (!x.running()) GTEST_SKIP() << "no Xvfb to run an X server";
    testsupport::RootWatcher listener(x.display());
    ASSERT_TRUE(listener.connected());
    // The connection is closed with xcb_disconnect when sender goes out of scope.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> sender(
        xcb_connect(x.display().c_str(), nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(sender.get()));

    // Far longer than 20 bytes, so the listener must join many client messages to get it back
    // whole.
    const std::string id = "a-launcher-with-a-long-name/practello/4242-0-host_TIME123456";
    ASSERT_TRUE(platform::SendStartupMessage(sender.get(), listener.root(),
                                             platform::StartupRemoveMessage(id)));
    // Waits up to 30s for one complete message on the root window.
    EXPECT_EQ(listener.next(30s), "remove: ID=" + id);
}

}  // namespace
