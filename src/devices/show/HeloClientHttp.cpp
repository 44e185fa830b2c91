#include "devices/show/HeloClientHttp.h"

#include "platform/UrlLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// What one request has seen so far, shared by its reply's handlers and its
// timer.
struct HeloHttpTransfer {
    std::string body;
    bool tooLong = false;
    bool timedOut = false;
    bool over = false;
};

// Failures of the connection (refused, closed early, timed out, cancelled)
// or of the HTTP framing, as opposed to an answer the device gave with an
// error status: Qt names answers such as 400 or 407 with errors of its own,
// and those are answers.
bool heloHttpNoAnswer(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= 1 && code < 100) || error == QNetworkReply::ProtocolFailure;
}

}  // namespace

HeloClientHttp::HeloClientHttp(QObject* context, std::chrono::milliseconds transferTimeout,
                               std::chrono::milliseconds wholeRequest)
    : context_(context), transferTimeout_(transferTimeout), wholeRequest_(wholeRequest) {}

HeloClientHttp::~HeloClientHttp() {
    cancelAll();
    for (auto& loader : loaders_) delete loader.manager;
}

int HeloClientHttp::connectionsInUse() const {
    int n = 0;
    for (const auto& loader : loaders_) n += loader.underWay + loader.held;
    return n;
}

HeloClientHttp::Loader& HeloClientHttp::current() {
    if (loaders_.empty() || loaders_.back().retired) {
        Loader fresh;
        fresh.manager = platform::newUrlLoader(context_);
        // A device on the show's network is asked directly, never through a
        // proxy the environment names.
        fresh.manager->setProxy(QNetworkProxy::NoProxy);
        loaders_.push_back(fresh);
    }
    return loaders_.back();
}

void HeloClientHttp::endIfIdle(std::list<Loader>::iterator loader) {
    if (!loader->retired || loader->underWay > 0) return;
    // Its replies are gone already or going; the connections end with it.
    loader->manager->deleteLater();
    loaders_.erase(loader);
}

void HeloClientHttp::send(const std::string& url, std::optional<std::string> form, std::optional<std::string> cookie,
                          Done done) {
    waiting_.push_back({url, std::move(form), std::move(cookie), std::move(done)});
    startNext();
}

void HeloClientHttp::startNext() {
    while (connectionsInUse() < maxUnderWay && !waiting_.empty()) {
        Pending next = std::move(waiting_.front());
        waiting_.pop_front();
        start(std::move(next));
    }
}

void HeloClientHttp::start(Pending p) {
    QNetworkRequest request = platform::urlRequest(QUrl(QString::fromStdString(p.url)), transferTimeout_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (p.cookie) request.setRawHeader("Cookie", QByteArray::fromStdString(*p.cookie));

    current();
    const auto loader = std::prev(loaders_.end());
    QNetworkReply* reply = nullptr;
    if (p.form) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = loader->manager->post(request, QByteArray::fromStdString(*p.form));
    } else {
        reply = loader->manager->get(request);
    }
    ++loader->underWay;
    // Our own buffer holds the body; Qt's stays small.
    reply->setReadBufferSize(64 * 1024);
    underWay_.insert(reply);

    auto transfer = std::make_shared<HeloHttpTransfer>();
    auto cutOff = [transfer, reply](bool timedOut) {
        if (transfer->over) return;
        (timedOut ? transfer->timedOut : transfer->tooLong) = true;
        reply->abort();  // finished follows, with the status taken as none
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cutOff] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > static_cast<qint64>(maxBody)) cutOff(false);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, transfer, cutOff] {
        if (transfer->over) return;
        const QByteArray more = reply->read(static_cast<qint64>(maxBody + 1 - transfer->body.size()));
        transfer->body.append(more.constData(), static_cast<std::size_t>(more.size()));
        if (transfer->body.size() > maxBody || reply->bytesAvailable() > 0) cutOff(false);
    });
    QTimer::singleShot(wholeRequest_, reply, [cutOff] { cutOff(true); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, loader, transfer, done = std::move(p.done)] {
        if (transfer->over) return;
        if (!transfer->tooLong && !transfer->timedOut && reply->isOpen()) {
            const QByteArray rest = reply->readAll();
            transfer->body.append(rest.constData(), static_cast<std::size_t>(rest.size()));
            if (transfer->body.size() > maxBody) transfer->tooLong = true;
        }
        transfer->over = true;
        HeloHttpAnswer answer;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && !transfer->tooLong && !transfer->timedOut && !heloHttpNoAnswer(reply->error())) {
            answer.status = status.toInt();
            answer.body = std::move(transfer->body);
            // Every Set-Cookie header, joined as one value the way the
            // codec reads a header that names several cookies.
            for (const auto& [header, value] : reply->rawHeaderPairs()) {
                if (header.compare(QByteArrayLiteral("Set-Cookie"), Qt::CaseInsensitive) != 0) continue;
                // Qt keeps repeated Set-Cookie headers as one value, a line each.
                for (const QByteArray& line : value.split('\n')) {
                    const std::string text = line.toStdString();
                    answer.setCookie = answer.setCookie ? *answer.setCookie + ", " + text : text;
                }
            }
        }
        underWay_.erase(reply);
        reply->deleteLater();
        --loader->underWay;
        if (answer.status == 0) {
            ++loader->held;
            loader->retired = true;
        }
        endIfIdle(loader);
        startNext();
        done(std::move(answer));
    });
}

void HeloClientHttp::cancelAll() {
    waiting_.clear();
    auto replies = std::move(underWay_);
    underWay_.clear();
    for (QNetworkReply* reply : replies) {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    // Whatever connection they had goes with their loaders.
    for (auto& loader : loaders_) {
        loader.underWay = 0;
        loader.retired = true;
    }
    while (!loaders_.empty()) endIfIdle(loaders_.begin());
}
