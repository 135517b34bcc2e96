// The launcher's startup notification: the message that ends a launch, cut
// into client messages, and delivered to a listener on a real X server's
// root window (Xvfb; skipped where there is none).

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/LaunchFeedback.h"
#include "tests/support/QtTestApp.h"

namespace {

using namespace std::chrono_literals;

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
    for (const Case& c : cases) EXPECT_EQ(platform::StartupRemoveMessage(c.id), c.message) << c.id;
}

TEST(LaunchFeedback, AMessageIsCutIntoTwentyBytesWithItsEndingZero) {
    for (const std::size_t length : {0, 1, 19, 20, 21, 39, 40, 200}) {
        std::string message;
        for (std::size_t i = 0; i < length; ++i) message += static_cast<char>('a' + i % 26);
        const auto chunks = platform::StartupMessageChunks(message);
        EXPECT_EQ(chunks.size(), length / 20 + 1) << length;
        std::string joined;
        for (const auto& chunk : chunks) joined.append(chunk.data(), chunk.size());
        EXPECT_EQ(joined.substr(0, length), message) << length;
        EXPECT_EQ(joined.find_first_not_of('\0', length), std::string::npos) << length;
    }
}

// An X server of the test's own, on a display it picks.
class OwnXServer {
  public:
    OwnXServer() {
        const QString program = QStandardPaths::findExecutable("Xvfb");
        if (program.isEmpty()) return;
        server_.setProgram(program);
        server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        server_.start();
        // The server writes its display's number once it accepts clients.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (display_.isEmpty() && std::chrono::steady_clock::now() < deadline &&
               server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(100);
            const QByteArray out = server_.readAllStandardOutput().trimmed();
            if (!out.isEmpty()) display_ = ":" + out;
        }
    }
    ~OwnXServer() {
        server_.terminate();
        if (!server_.waitForFinished(10000)) server_.kill();
        server_.waitForFinished(10000);
    }
    bool running() const { return !display_.isEmpty(); }
    std::string display() const { return display_.toStdString(); }

  private:
    QProcess server_;
    QByteArray display_;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

TEST(LaunchFeedback, AListenerOnTheRootWindowReadsTheRemoveMessageWhole) {
    testsupport::ensureQtApp();
    OwnXServer x;
    if (!x.running()) GTEST_SKIP() << "no Xvfb to run an X server";
    using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
    Connection listener(xcb_connect(x.display().c_str(), nullptr), &xcb_disconnect);
    Connection sender(xcb_connect(x.display().c_str(), nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(listener.get()));
    ASSERT_FALSE(xcb_connection_has_error(sender.get()));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(listener.get())).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(listener.get(), root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t begin = atom(listener.get(), "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(listener.get(), "_NET_STARTUP_INFO");

    const std::string id = "a-launcher-with-a-long-name/practello/4242-0-host_TIME123456";
    ASSERT_TRUE(
        platform::SendStartupMessage(sender.get(), root, platform::StartupRemoveMessage(id)));

    std::string heard;
    bool began = false, ended = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
            xcb_poll_for_event(listener.get()), &std::free);
        if (!event) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == begin) began = true, heard.clear();
        if (message->type != begin && message->type != more) continue;
        EXPECT_EQ(message->format, 8);
        const char* data = reinterpret_cast<const char*>(message->data.data8);
        const std::size_t n = strnlen(data, 20);
        heard.append(data, n);
        ended = n < 20;
    }
    EXPECT_TRUE(began);
    EXPECT_TRUE(ended);
    EXPECT_EQ(heard, "remove: ID=" + id);
}

}  // namespace
