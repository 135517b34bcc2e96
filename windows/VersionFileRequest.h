#pragma once
// One asynchronous download of the maker's version file for the update
// check. It gives exactly one answer: the reply's text, or a failure. A
// failure is anything but status 200 from the address itself (redirects are
// not followed) with a body of at most kMaxBytes, before the total deadline.
// No more than a little over kMaxBytes is ever held, however the body is sent.
// TLS errors are never ignored. Deleting the request, or Abort(), ends the
// download without an answer. Lives on the GUI thread; answers come there,
// never from inside one of the reply's own signals.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

class VersionFileRequest : public QObject {
  public:
    static constexpr qint64 kMaxBytes = 1024;
    static constexpr int kDeadlineMs = 10000;

    // reply: the body as replyText gives it; nothing on failure.
    using Answer = std::function<void(const std::optional<std::string>& reply)>;

    VersionFileRequest(QObject* parent, Answer answer);
    ~VersionFileRequest() override;

    void Start(const QUrl& url, int deadlineMs = kDeadlineMs);
    void Abort();

  private:
    void readSome();
    void finished();
    void finish(std::optional<std::string> reply);
    void drop();

    Answer answer_;
    QNetworkAccessManager* http_;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QByteArray body_;
    // Counts the downloads started or dropped, so that an answer queued for
    // one of them is not given once it is gone.
    unsigned serial_ = 0;
    bool finishing_ = false;
};

// A version file's body as the window shows it: UTF-8 (one byte-order mark
// at the start dropped, any further one kept as the character it is, bad
// bytes replaced), its lines kept with every line end (CR, LF or
// CRLF) as LF, other control characters as blanks, cut after
// kShownReplyChars characters.
inline constexpr int kShownReplyChars = 200;
std::string replyText(const QByteArray& body);
// UTF-8 bytes as text, bad bytes replaced; a byte-order mark at the start is
// dropped when dropMark, otherwise kept as U+FEFF. replyText reads with
// dropMark; its result reads back unchanged without it.
QString decodeReplyUtf8(QByteArrayView bytes, bool dropMark);
