#pragma once
// One asynchronous download of the maker's version file for the update
// check. It gives exactly one answer: the version on the file's first line,
// or a failure. A failure is anything but status 200 from the address itself
// (redirects are not followed) with a first line that is a version number
// ("1.3", "2.0.1"), within kMaxBytes of body, before the total deadline.
// TLS errors are never ignored. Deleting the request, or Abort(), ends the
// download without an answer. Lives on the GUI thread; answers come there.

#include <QByteArray>
#include <QObject>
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

    // version: the first line's version number; nothing on failure.
    using Answer = std::function<void(const std::optional<std::string>& version)>;

    VersionFileRequest(QObject* parent, Answer answer);
    ~VersionFileRequest() override;

    void Start(const QUrl& url, int deadlineMs = kDeadlineMs);
    void Abort();

  private:
    void readSome();
    void finished();
    void finish(const std::optional<std::string>& version);
    void drop();

    Answer answer_;
    QNetworkAccessManager* http_;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QByteArray body_;
};

// The version number on the first line of a version file's body (line end CR,
// LF or CRLF; blanks around it and a UTF-8 byte-order mark are dropped);
// nothing when that line is not a version number.
std::optional<std::string> versionOnFirstLine(const QByteArray& body);
