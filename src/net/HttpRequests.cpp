#include "net/HttpRequests.h"

#include "platform/UrlLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <list>
#include <map>

namespace {

std::string httpRequestsDuration(std::chrono::milliseconds d) {
    const auto ms = d.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

// True when the reply's error is its own failure to come whole, not the
// loader's word for an HTTP status: with no status at all, or a failure of
// the connection (refused, closed early, timed out...) or of the HTTP
// framing even after one began. Qt names answers such as 400 or 407 with
// errors of its own, and those are answers.
bool httpRequestsNoAnswer(QNetworkReply::NetworkError e, int status) {
    if (e == QNetworkReply::NoError) return false;
    if (status == 0) return true;
    return (e >= QNetworkReply::ConnectionRefusedError && e <= QNetworkReply::UnknownNetworkError) ||
           e == QNetworkReply::ProtocolFailure;
}

}  // namespace

struct HttpRequests::Impl : std::enable_shared_from_this<HttpRequests::Impl> {
    struct Loader {
        QNetworkAccessManager* manager = nullptr;
        int underWay = 0;
        int held = 0;  // requests that ended with no answer, whose connection may still be open
        bool retired = false;
        bool ending = false;  // asked to end; its connections close with it
    };
    using LoaderAt = std::list<Loader>::iterator;
    struct Waiting {
        Request request;
        Done done;
    };
    struct Running {
        QPointer<QNetworkReply> reply;
        LoaderAt loader;
        QByteArray body;
        std::optional<std::string> cut;  // why we ended it
        Done done;
    };

    // Parent of every loader: ending it ends them all, from any thread.
    QPointer<QObject> home;
    Limits limits;
    std::deque<Waiting> waiting;
    std::list<Loader> loaders;  // the last one takes new requests unless retired
    std::map<std::uint64_t, Running> running;
    std::uint64_t nextId = 0;

    int connectionsInUse() const {
        int n = 0;
        for (const auto& loader : loaders) n += loader.underWay + loader.held;
        return n;
    }

    LoaderAt current() {
        if (loaders.empty() || loaders.back().retired) {
            Loader fresh;
            fresh.manager = platform::newUrlLoader(home);
            // A device on the show's network is asked directly, never
            // through a proxy the environment names, which would carry its
            // requests somewhere else.
            fresh.manager->setProxy(QNetworkProxy::NoProxy);
            loaders.push_back(fresh);
        }
        return std::prev(loaders.end());
    }

    void endIfIdle(LoaderAt loader) {
        if (!loader->retired || loader->underWay > 0 || loader->ending) return;
        loader->ending = true;
        // The connections it may hold close in the last steps of its
        // deletion, after it says it is destroyed: until then they count
        // against the limit, and its place is given back on the queue's next
        // turn, not before.
        const std::weak_ptr<Impl> weak = weak_from_this();
        QObject::connect(loader->manager, &QObject::destroyed, [weak, manager = loader->manager] {
            const auto self = weak.lock();
            if (!self || !self->home) return;
            QMetaObject::invokeMethod(
                self->home,
                [weak, manager] {
                    if (auto again = weak.lock()) again->ended(manager);
                },
                Qt::QueuedConnection);
        });
        // Later: one of its replies may be the caller.
        loader->manager->deleteLater();
    }

    void ended(const QNetworkAccessManager* manager) {
        const auto it =
            std::find_if(loaders.begin(), loaders.end(), [manager](const Loader& l) { return l.manager == manager; });
        if (it == loaders.end()) return;
        loaders.erase(it);
        pump();
    }

    void pump() {
        // An answer handed over here may end the requests, and this with them.
        const auto keep = shared_from_this();
        while (!waiting.empty() && connectionsInUse() < std::max(1, limits.connections)) {
            Waiting w = std::move(waiting.front());
            waiting.pop_front();
            start(std::move(w));
        }
    }

    void start(Waiting w) {
        const QUrl url(QString::fromStdString(w.request.url), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) {
            w.done(Answer{0, {}, std::nullopt, "not a URL"});
            return;
        }
        QNetworkRequest request = platform::urlRequest(url, limits.transferTimeout);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (w.request.cookie) request.setRawHeader("Cookie", QByteArray::fromStdString(*w.request.cookie));
        const QByteArray body = QByteArray::fromStdString(w.request.body.value_or(std::string()));
        if (w.request.body && !w.request.contentType.empty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray::fromStdString(w.request.contentType));

        const LoaderAt loader = current();
        QNetworkReply* reply = nullptr;
        switch (w.request.method) {
            case Method::get:
                reply = loader->manager->get(request);
                break;
            case Method::put:
                reply = loader->manager->put(request, body);
                break;
            case Method::post:
                reply = loader->manager->post(request, body);
                break;
        }
        ++loader->underWay;
        // Our own buffer holds the body; Qt's stays small.
        reply->setReadBufferSize(64 * 1024);

        const auto id = nextId++;
        running[id] = Running{reply, loader, {}, std::nullopt, std::move(w.done)};
        const std::weak_ptr<Impl> weak = weak_from_this();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, id] {
            if (auto self = weak.lock()) self->headersCame(id);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, id] {
            if (auto self = weak.lock()) self->bytesCame(id);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [weak, id] {
            if (auto self = weak.lock()) self->finished(id);
        });
        QTimer::singleShot(limits.wholeRequest, reply, [weak, id, whole = limits.wholeRequest] {
            if (auto self = weak.lock()) self->cut(id, "no whole answer within " + httpRequestsDuration(whole));
        });
    }

    void cut(std::uint64_t id, std::string why) {
        const auto it = running.find(id);
        if (it == running.end() || !it->second.reply || it->second.cut) return;
        it->second.cut = std::move(why);
        it->second.reply->abort();  // finished() follows at once
    }

    std::string tooLarge() const { return "the answer was larger than " + std::to_string(limits.bodyCap) + " bytes"; }

    void headersCame(std::uint64_t id) {
        const auto it = running.find(id);
        if (it == running.end() || !it->second.reply) return;
        const QVariant length = it->second.reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > static_cast<long long>(limits.bodyCap)) cut(id, tooLarge());
    }

    void bytesCame(std::uint64_t id) {
        const auto it = running.find(id);
        if (it == running.end() || !it->second.reply || it->second.cut || !it->second.reply->isOpen()) return;
        Running& r = it->second;
        // Never more than one byte past the cap is kept: that byte says the
        // answer is too large.
        r.body += r.reply->read(static_cast<qint64>(limits.bodyCap) + 1 - r.body.size());
        if (static_cast<std::size_t>(r.body.size()) > limits.bodyCap) cut(id, tooLarge());
    }

    void finished(std::uint64_t id) {
        const auto keep = shared_from_this();
        const auto it = running.find(id);
        if (it == running.end()) return;
        Running r = std::move(it->second);
        running.erase(it);
        --r.loader->underWay;
        Answer answer;
        if (r.reply) {
            const QVariant status = r.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            answer.status = status.isValid() ? status.toInt() : 0;
            if (!r.cut && r.reply->isOpen()) r.body += r.reply->readAll();
            const auto e = r.reply->error();
            if (r.cut) answer.error = *r.cut;
            else if (e == QNetworkReply::OperationCanceledError || e == QNetworkReply::TimeoutError)
                answer.error = "no byte moved for " + httpRequestsDuration(limits.transferTimeout);
            else if (httpRequestsNoAnswer(e, answer.status)) answer.error = r.reply->errorString().toStdString();
            else if (answer.status == 0) answer.error = "no HTTP answer";
            else if (static_cast<std::size_t>(r.body.size()) > limits.bodyCap) answer.error = tooLarge();
            if (!answer.error) {
                answer.body = r.body.toStdString();
                // Every Set-Cookie header, joined as one value the way a
                // header that names several cookies reads.
                for (const auto& [header, value] : r.reply->rawHeaderPairs()) {
                    if (header.compare(QByteArrayLiteral("Set-Cookie"), Qt::CaseInsensitive) != 0) continue;
                    // Qt keeps repeated Set-Cookie headers as one value, a line each.
                    for (const QByteArray& line : value.split('\n')) {
                        const std::string text = line.toStdString();
                        answer.setCookie = answer.setCookie ? *answer.setCookie + ", " + text : text;
                    }
                }
            }
            r.reply->deleteLater();
        } else {
            answer.error = "the request was lost";
        }
        if (answer.error) {
            ++r.loader->held;
            r.loader->retired = true;
        }
        endIfIdle(r.loader);
        // The next waiting request takes the freed place before the answer
        // is handled, so requests keep their order.
        pump();
        if (r.done) r.done(std::move(answer));
    }

    void cancelAll() {
        waiting.clear();
        auto all = std::move(running);
        running.clear();
        for (auto& [id, r] : all) {
            if (!r.reply) continue;
            QObject::disconnect(r.reply, nullptr, nullptr, nullptr);
            r.reply->abort();
            r.reply->deleteLater();
        }
        // Whatever connection they had goes with their loaders, and counts
        // until they are gone.
        for (auto it = loaders.begin(); it != loaders.end(); ++it) {
            it->held += it->underWay;
            it->underWay = 0;
            it->retired = true;
            endIfIdle(it);
        }
    }
};

HttpRequests::HttpRequests(QObject* context, Limits limits) : impl_(std::make_shared<Impl>()) {
    impl_->home = new QObject(context);
    impl_->limits = limits;
}

HttpRequests::~HttpRequests() {
    // It may end on another thread than the queue's: then only the loaders'
    // parent is asked to end, on its own thread, and the replies' handlers
    // find nothing left to call.
    QObject* home = impl_->home;
    if (!home) return;
    if (home->thread() == QThread::currentThread()) impl_->cancelAll();
    home->deleteLater();
}

void HttpRequests::send(Request request, Done done) {
    impl_->waiting.push_back({std::move(request), std::move(done)});
    impl_->pump();
}

void HttpRequests::cancelAll() { impl_->cancelAll(); }
