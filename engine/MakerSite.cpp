/*
 * Returns PRACTELLO_SITE when it parses strictly as an http or https host with no query, fragment
 * or user info, otherwise kMakerSite.
 */
#include "engine/MakerSite.h"

#include <QUrl>
#include <cstdlib>

std::string makerSite() {
    const char* override = std::getenv("PRACTELLO_SITE");
    if (!override || !*override) return kMakerSite;
    QUrl url(QString::fromUtf8(override), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return kMakerSite;
    // Trailing slashes are removed so that the header's paths, each starting with a slash, append
    // without doubling it.
    std::string site = url.toString(QUrl::FullyEncoded).toStdString();
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}
