#include <QFontMetrics>
#include <QPointer>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/EndlessChunkServer.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtEventLoop.h"
#include "tests/support/TimerExpiry.h"
#include "tests/support/UrlCatcher.h"
#include "windows/frmUpdate.h"

namespace {

using namespace std::chrono_literals;
using testsupport::LocalHttpServer;
using testsupport::ProcessEvents;
using testsupport::ProcessEventsUntil;

const std::string kUpdate = "There is an update available.\nUpdated version: ";

// Counts Qt's warnings (such as a network reply's complaint about being
// ended twice) while it lives, but for the offscreen platform's own.
struct QtWarnings {
    static inline int count = 0;
    static inline std::string last;
    QtMessageHandler previous;
    QtWarnings() {
        count = 0;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if ((type == QtWarningMsg || type == QtCriticalMsg) &&
                    !text.startsWith(QLatin1String("This plugin does not support"))) {
                    ++count;
                    last = text.toStdString();
                }
            });
    }
    ~QtWarnings() { qInstallMessageHandler(previous); }
};

class UpdateCheck : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Trainer::strVersion = "1.2";
    }
    frmUpdateWindow* open(const std::string& site) {
        env.emplace("PRACTELLO_SITE", site);
        frmUpdateWindow* w = openSecondaryWindow<frmUpdateWindow>(*window);
        w->Show();
        return w;
    }
    // Runs the check at once instead of after the window's 2 s wait; the
    // text it ends with.
    std::string check(frmUpdateWindow* w) {
        w->Timer1_Action();
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return w->StaticText1->Text() != kUpdateChecking; }, 60s));
        return w->StaticText1->Text();
    }
    // The link and OK: exactly one shows once there is a result.
    static void expectLink(frmUpdateWindow* w, bool link) {
        EXPECT_EQ(w->StaticText2->Visible(), link);
        EXPECT_EQ(w->PushButton1->Visible(), !link);
    }

    LocalHttpServer server;
    std::optional<testsupport::ScopedEnv> env;
};

TEST_F(UpdateCheck, ShowsTheResultOfTheVersionFile) {
    QtWarnings qtWarnings;
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string extraHeaders;
        std::string text;
    };
    const std::string redirect = "Location: " + server.Site() + "/portal\r\n";
    const std::string huge = "1.3\n" + std::string(2 << 20, 'x');
    const std::string notes = "1.3\n" + std::string(900, 'n');
    for (const Case& c : {
             Case{"newer", 200, "1.3\n", "", kUpdate + "1.3\n"},
             Case{"newer, CRLF and markup shown as it stands", 200, "1.3\r\n<p>notes</p>\r\n", "",
                  kUpdate + "1.3\n<p>notes</p>\n"},
             Case{"text after the number", 200, "1.3 beta\nSome release notes", "",
                  kUpdate + "1.3 beta\nSome release notes"},
             Case{"number then junk", 200, "1.3abc\rnotes", "", kUpdate + "1.3abc\nnotes"},
             Case{"byte-order mark", 200,
                  "\xEF\xBB\xBF"
                  "1.3",
                  "", kUpdate + "1.3"},
             // One mark is dropped; a second is a character of the text, which
             // then starts with no number.
             Case{"two byte-order marks", 200,
                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                  "1.3",
                  "", kUpdateCurrent},
             Case{"long notes cut", 200, notes, "", kUpdate + notes.substr(0, 200)},
             Case{"three parts", 200, "2.0.1", "", kUpdate + "2.0.1"},
             Case{"same", 200, "1.2\n", "", kUpdateCurrent},
             Case{"decimal, not dotted", 200, "1.10\n", "", kUpdateCurrent},
             Case{"HTML page reads as 0", 200, "<html><body>1.3</body></html>", "", kUpdateCurrent},
             Case{"junk reads as 0", 200, std::string("\x01\xff\xfe 1.3", 6), "", kUpdateCurrent},
             Case{"empty", 200, "", "", kUpdateFailed},
             Case{"404 page", 404, "1.3 Not Found", "", kUpdateFailed},
             Case{"500 page", 500, "1.3", "", kUpdateFailed},
             Case{"redirect to a portal", 302, "", redirect, kUpdateFailed},
             Case{"huge body", 200, huge, "", kUpdateFailed},
         }) {
        SCOPED_TRACE(c.name);
        server.Reply(c.status, c.body, c.extraHeaders);
        frmUpdateWindow* w = open(server.Site());
        EXPECT_EQ(check(w), c.text);
        expectLink(w, c.text != kUpdateCurrent && c.text != kUpdateFailed);
        EXPECT_EQ(server.LastPath(), "/prac.txt");
        w->Close();
        ProcessEvents();
    }
    EXPECT_EQ(qtWarnings.count, 0) << "Qt complained, last: " << qtWarnings.last;
}

// The result shows whole, however many lines the reply's notes take: the
// window grows by what the text needs beyond the label's two lines, with the
// link and OK below the text; a result of two lines keeps the window's size.
TEST_F(UpdateCheck, TheWholeResultShows) {
    struct Case {
        const char* what;
        std::string body;
        int lines;  // of the text shown
    };
    for (const Case& c : {
             Case{"up to date", "1.2\n", 1},
             Case{"a number", "1.3", 2},
             Case{"notes", "1.3\nFaster start.\nA new skin.", 4},
             Case{"a long line wrapped",
                  "1.3 " + std::string(120, 'w') + " " + std::string(60, 'v'), 4},
         }) {
        SCOPED_TRACE(c.what);
        server.Reply(200, c.body);
        frmUpdateWindow* w = open(server.Site());
        check(w);
        const platform::StaticText& text = *w->StaticText1;
        const int lineHeight = QFontMetrics(text.TextFont()).lineSpacing();
        EXPECT_GE(text.TextHeight(), c.lines * lineHeight - 1);
        EXPECT_GE(text.Height(), text.TextHeight());
        for (const platform::Control* below : {static_cast<platform::Control*>(w->StaticText2),
                                               static_cast<platform::Control*>(w->PushButton1)}) {
            EXPECT_GE(below->Top(), text.Top() + text.TextHeight());
            EXPECT_LE(below->Top() + below->Height(), w->Height());
        }
        EXPECT_EQ(w->Width(), 322);
        if (c.lines <= 2) {
            EXPECT_EQ(w->Height(), 95);
            EXPECT_EQ(text.Height(), 39);
        }
        w->Close();
        ProcessEvents();
    }
}

// A body of exactly the limit is read, one byte more is refused: told by
// its length before any byte of it is read, or counted as it comes when no
// length is given (chunks).
TEST_F(UpdateCheck, ABodyOfTheLimitIsReadAndOneByteMoreIsRefused) {
    const auto limit = static_cast<std::size_t>(VersionFileRequest::kMaxBytes);
    for (const bool chunked : {false, true}) {
        for (const std::size_t size : {limit, limit + 1}) {
            SCOPED_TRACE((chunked ? "chunked, " : "with a length, ") + std::to_string(size));
            const std::string body = "1.3\n" + std::string(size - 4, 'n');
            if (chunked) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%zx", body.size() - 100);
                server.Reply(
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                    "Connection: close\r\n\r\n64\r\n" +
                    body.substr(0, 100) + "\r\n" + hex + "\r\n" + body.substr(100) +
                    "\r\n0\r\n\r\n");
            } else {
                server.Reply(200, body);
            }
            frmUpdateWindow* w = open(server.Site());
            EXPECT_EQ(check(w), size <= limit ? kUpdate + body.substr(0, 200) : kUpdateFailed);
            w->Close();
            ProcessEvents();
        }
    }
}

TEST_F(UpdateCheck, FailsWhenTheServerRefusesStallsDripsOrNeverEnds) {
    struct Case {
        const char* name;
        std::optional<LocalHttpServer::Mode> mode;  // none: nothing listens
        int deadlineMs;
    };
    for (const Case& c : {
             Case{"refused", std::nullopt, 10000},
             Case{"endless body", LocalHttpServer::Mode::Endless, 10000},
             Case{"stall", LocalHttpServer::Mode::Stall, 500},
             // A byte every 200 ms keeps a transfer time-out from firing;
             // the whole download still ends at its deadline.
             Case{"drip", LocalHttpServer::Mode::Drip, 1500},
         }) {
        SCOPED_TRACE(c.name);
        if (c.mode) server.SetMode(*c.mode);
        frmUpdateWindow* w = open(c.mode ? server.Site() : testsupport::RefusingSite());
        w->SetDeadline(c.deadlineMs);
        EXPECT_EQ(check(w), kUpdateFailed);
        expectLink(w, false);
        w->Close();
        ProcessEvents();
    }
}

// A server that streams chunks as fast as they are taken: the download ends
// once a little more than the limit has come, so the server gets rid of no
// more than the connection's buffers hold, however busy the GUI thread is.
TEST_F(UpdateCheck, AnEndlessChunkedReplyIsCutOffOnceItPassesTheLimit) {
    testsupport::EndlessChunkServer endless;
    frmUpdateWindow* w = open(endless.Site());
    w->Timer1_Action();
    // On this machine a loopback server would otherwise have pushed MBs in
    // the moment between the request leaving and its read limit following.
    endless.Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return endless.BytesSent() > 0; }, 60s));
    // The GUI thread busy for a moment while the data streams in.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(ProcessEventsUntil([&] { return w->StaticText1->Text() != kUpdateChecking; }, 60s));
    EXPECT_EQ(w->StaticText1->Text(), kUpdateFailed);
    ASSERT_TRUE(ProcessEventsUntil([&] { return endless.Done(); }, 90s));
    EXPECT_TRUE(endless.ClosedByClient());
    EXPECT_LT(endless.BytesSent(), std::int64_t{32} << 20);
}

TEST_F(UpdateCheck, ChecksTwoSecondsAfterOpeningAndOnlyOnce) {
    server.Reply(200, "1.3\n");
    frmUpdateWindow* w = open(server.Site());
    // Centred on the main window; before the result neither link nor OK.
    EXPECT_EQ(w->Left() - window->Left(), 500 - 161);
    EXPECT_EQ(w->Top() - window->Top(), 128);  // 176 - 47.5, the half pixel dropped
    EXPECT_EQ(w->StaticText1->Text(), kUpdateChecking);
    EXPECT_FALSE(w->StaticText2->Visible());
    EXPECT_FALSE(w->PushButton1->Visible());
    EXPECT_EQ(w->Timer1->Mode(), platform::Timer::kSingle);
    EXPECT_EQ(w->Timer1->Period(), 2000);
    EXPECT_EQ(server.Requests(), 0);
    ASSERT_TRUE(testsupport::ExpireNow(*w->Timer1));  // the two seconds are up
    ASSERT_TRUE(ProcessEventsUntil([&] { return w->StaticText1->Text() != kUpdateChecking; }, 60s));
    EXPECT_EQ(w->StaticText1->Text(), kUpdate + "1.3\n");
    EXPECT_EQ(server.Requests(), 1);
    // A second opening while open shows the same window and checks no more.
    EXPECT_EQ(openSecondaryWindow<frmUpdateWindow>(*window), w);
    EXPECT_EQ(w->Timer1->Mode(), platform::Timer::kOff) << "nothing left to start a check";
    ProcessEvents();
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(UpdateCheck, TheLinkOpensTheUpdatePageAndClosesTheWindow) {
    testsupport::UrlCatcher urls;
    server.Reply(200, "1.3\n");
    QPointer<frmUpdateWindow> w = open(server.Site());
    check(w);
    testsupport::Press(*w->StaticText2, {5, 5});
    testsupport::Release(*w->StaticText2, {5, 5});
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], server.Site() + "/practello/update/");
    ProcessEvents();
    EXPECT_TRUE(w.isNull());
    // The next opening is a new window that checks again.
    frmUpdateWindow* again = open(server.Site());
    EXPECT_EQ(again->StaticText1->Text(), kUpdateChecking);
    check(again);
    EXPECT_EQ(server.Requests(), 2);
}

TEST_F(UpdateCheck, ClosingTheWindowMidRequestEndsTheDownloadWithoutAResult) {
    for (auto mode : {LocalHttpServer::Mode::Stall, LocalHttpServer::Mode::Drip}) {
        server.SetMode(mode);
        QPointer<frmUpdateWindow> w = open(server.Site());
        const int closedBefore = server.ClosedByClient();
        const int requestsBefore = server.Requests();
        w->Timer1_Action();
        ASSERT_TRUE(ProcessEventsUntil([&] { return server.Requests() > requestsBefore; }, 60s));
        w->Close();
        ProcessEvents();
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return server.ClosedByClient() > closedBefore; }, 60s));
        ProcessEventsUntil([] { return false; }, 300ms);
    }
}

}  // namespace
