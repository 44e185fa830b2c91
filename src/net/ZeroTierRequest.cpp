#include "net/ZeroTierRequest.h"

#include "net/ZeroTierReply.h"
#include "platform/UrlLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace ZeroTierRequest {

namespace {
std::chrono::milliseconds millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}
} // namespace

void send(QObject* context, std::uint16_t port, const std::string& token, double requestSeconds,
          double answerSeconds, std::function<void(NetIfaces::NameMap)> ended) {
    // The token goes to this machine's own service only: the address is
    // built from its parts, the port a number and the host fixed.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(QStringLiteral("/network"));

    auto* loader = platform::newUrlLoader(context);
    loader->setProxy(QNetworkProxy::NoProxy);
    auto request = platform::urlRequest(url, millis(requestSeconds));
    request.setRawHeader("X-ZT1-Auth", QByteArray::fromStdString(token));
    QNetworkReply* reply = loader->get(request);

    // Whichever comes first, the reply or the end of the wait, ends the
    // question; the other then finds it over.
    auto over = std::make_shared<bool>(false);
    auto finish = std::make_shared<std::function<void(NetIfaces::NameMap)>>(std::move(ended));
    QPointer<QNetworkAccessManager> owner(loader);
    auto end = [over, finish, owner](NetIfaces::NameMap names) {
        *over = true;
        if (owner) owner->deleteLater();  // the reply with it
        (*finish)(std::move(names));
    };
    QObject::connect(reply, &QNetworkReply::finished, loader, [reply, over, end] {
        if (*over) return;
        const QByteArray body = reply->readAll();
        end(ZeroTierReply::networkNames(std::string_view(body.constData(), static_cast<std::size_t>(body.size()))));
    });
    QTimer::singleShot(millis(answerSeconds), context, [reply = QPointer<QNetworkReply>(reply), over, end] {
        if (*over) return;
        *over = true;
        if (reply) reply->abort();
        end({});
    });
}

} // namespace ZeroTierRequest
