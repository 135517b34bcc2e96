#include "windows/VersionFileRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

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
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        // Refuse an error page or an oversized body before reading it.
        QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if ((status.isValid() && status.toInt() != 200) ||
            (length.isValid() && length.toLongLong() > kMaxBytes))
            finish(std::nullopt);
    });
    QObject::connect(reply_, &QNetworkReply::readyRead, this, [this] { readSome(); });
    QObject::connect(reply_, &QNetworkReply::finished, this, [this] { finished(); });
    deadline_.start(deadlineMs);
}

void VersionFileRequest::Abort() { drop(); }

void VersionFileRequest::readSome() {
    if (!reply_) return;
    body_ += reply_->read(kMaxBytes + 1 - body_.size());
    if (body_.size() > kMaxBytes) finish(std::nullopt);
}

void VersionFileRequest::finished() {
    if (!reply_) return;
    readSome();
    if (!reply_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || status != 200)
        finish(std::nullopt);
    else
        finish(versionOnFirstLine(body_));
}

void VersionFileRequest::finish(const std::optional<std::string>& version) {
    if (!reply_) return;  // one answer only
    drop();
    if (answer_) answer_(version);
}

// Lets the reply go without any further signal from it.
void VersionFileRequest::drop() {
    deadline_.stop();
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}

std::optional<std::string> versionOnFirstLine(const QByteArray& body) {
    QByteArray line = body;
    if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    qsizetype end = line.indexOf('\n');
    qsizetype cr = line.indexOf('\r');
    if (cr >= 0 && (end < 0 || cr < end)) end = cr;
    if (end >= 0) line.truncate(end);
    line = line.trimmed();
    static const QRegularExpression version(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    const QString text = QString::fromLatin1(line);
    if (line.isEmpty() || !version.match(text).hasMatch()) return std::nullopt;
    return text.toStdString();
}
