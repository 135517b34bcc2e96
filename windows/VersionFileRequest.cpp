#include "windows/VersionFileRequest.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QStringDecoder>

VersionFileRequest::VersionFileRequest(QObject* parent, Answer answer)
    : QObject(parent), answer_(std::move(answer)), http_(new QNetworkAccessManager(this)) {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, this, [this] { finish(std::nullopt); });
}

VersionFileRequest::~VersionFileRequest() { drop(); }

void VersionFileRequest::Start(const QUrl& url, int deadlineMs) {
    drop();
    body_.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(deadlineMs);
    reply_ = http_->get(request);
    // The network thread stops taking data once this much waits unread, so
    // a body sent faster than it is read stays this small.
    reply_->setReadBufferSize(kMaxBytes + 1);
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        // Refuse an error page or an oversized body before reading it.
        QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if ((status.isValid() && status.toInt() != 200) ||
            (length.isValid() && length.toLongLong() > kMaxBytes))
            finish(std::nullopt);
    });
    // Counts what arrived whatever the transfer encoding, read or not.
    QObject::connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received) {
        if (received > kMaxBytes) finish(std::nullopt);
    });
    QObject::connect(reply_, &QNetworkReply::readyRead, this, [this] { readSome(); });
    QObject::connect(reply_, &QNetworkReply::finished, this, [this] { finished(); });
    deadline_.start(deadlineMs);
}

void VersionFileRequest::Abort() { drop(); }

void VersionFileRequest::readSome() {
    if (!reply_ || finishing_) return;
    body_ += reply_->read(kMaxBytes + 1 - body_.size());
    if (body_.size() > kMaxBytes) finish(std::nullopt);
}

void VersionFileRequest::finished() {
    if (!reply_ || finishing_) return;
    readSome();
    if (!reply_ || finishing_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || status != 200)
        finish(std::nullopt);
    else
        finish(replyText(body_));
}

// The reply may be inside one of its own signals here, where deleting it is
// not allowed: it is let go, and the answer given, once that has returned.
void VersionFileRequest::finish(std::optional<std::string> reply) {
    if (!reply_ || finishing_) return;  // one answer only
    finishing_ = true;
    deadline_.stop();
    QMetaObject::invokeMethod(
        this,
        [this, serial = serial_, reply = std::move(reply)] {
            if (serial != serial_) return;  // dropped meanwhile
            drop();
            if (answer_) answer_(reply);
        },
        Qt::QueuedConnection);
}

// Lets the reply go without any further signal from it. It is deleted at
// once rather than aborted: the network thread may already have queued the
// reply's own end or error (an error page, the server closing), which would
// reach an aborted reply as a second error. Deleting it stops the transfer
// and throws away whatever was queued for it. Never called from inside one
// of the reply's signals.
void VersionFileRequest::drop() {
    ++serial_;
    finishing_ = false;
    deadline_.stop();
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    delete reply;
}

// One decoder for the reply and whoever reads the shown text back: a
// text reader drops one byte-order mark at the start, and only one; any
// further mark is a zero-width no-break space of the text.
QString decodeReplyUtf8(QByteArrayView bytes, bool dropMark) {
    constexpr QByteArrayView kMark("\xEF\xBB\xBF");
    if (dropMark && bytes.startsWith(kMark)) bytes = bytes.sliced(kMark.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

std::string replyText(const QByteArray& body) {
    const QString text = decodeReplyUtf8(body, /*dropMark=*/true);
    QString shown;
    shown.reserve(std::min<qsizetype>(text.size(), kShownReplyChars));
    for (qsizetype i = 0; i < text.size() && shown.size() < kShownReplyChars; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            shown += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            shown += u'\n';
        } else if (c.isHighSurrogate()) {
            // A pair is kept whole or not at all.
            if (i + 1 >= text.size() || shown.size() + 2 > kShownReplyChars) break;
            shown += c;
            shown += text[++i];
        } else {
            shown += c.category() == QChar::Other_Control ? QChar(u' ') : c;
        }
    }
    return shown.toStdString();
}
