/*
 * Makes network managers and requests that share one policy: no cookies, no automatic redirects,
 * and a time limit on each request.
 */
#include "platform/UrlLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

namespace platform {

namespace {

// Takes no cookie and offers none.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

QNetworkAccessManager* newUrlLoader(QObject* parent) {
    auto* loader = new QNetworkAccessManager(parent);
    // The manager takes ownership of the jar, which replaces its default one.
    loader->setCookieJar(new NoCookies(loader));
    loader->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return loader;
}

QNetworkRequest urlRequest(const QUrl& url, std::chrono::milliseconds transferTimeout) {
    QNetworkRequest request(url);
    // Set on the request too, where it takes precedence over the manager's policy, so it holds
    // whichever manager sends it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt reads a timeout of 0 as none, so zero or negative values become 1 ms.
    request.setTransferTimeout(static_cast<int>(std::max<std::chrono::milliseconds::rep>(transferTimeout.count(), 1)));
    return request;
}

} // namespace platform
