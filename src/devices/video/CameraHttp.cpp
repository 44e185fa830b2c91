/*
 * Sends GET and PUT requests under one base address, a limited number at once and the rest in
 * order of arrival. A request passes from the waiting queue through pump() and start() into the
 * running table, where Qt's signals and a timer find it by its number. A request that ends itself,
 * by completion, fault, size or time, comes out through finished(), which builds the answer,
 * starts the next request and calls the handler. There are no locks, so the calls belong on the
 * thread where the loader lives.
 */
#include "devices/video/CameraHttp.h"

#include "platform/UrlLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>

namespace {

// Truncates to whole milliseconds with a floor of one, so a zero time gives 1 ms rather than 0,
// which Qt takes as no transfer timeout.
std::chrono::milliseconds cameraMillis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::max(seconds, 0.001) * 1000.0));
}

// True when the reply's error is its own failure to come whole, not the
// loader's word for an HTTP status: with no status at all, or a transport
// fault (refused, closed early, timed out...) even after one began.
bool cameraTransportError(QNetworkReply::NetworkError e, int status) {
    if (e == QNetworkReply::NoError) return false;
    if (status == 0) return true;
    // Qt numbers its connection-level errors between these two. A 404 is reported as a content
    // error outside that range, so it counts as an answer with a status.
    return (e >= QNetworkReply::ConnectionRefusedError && e <= QNetworkReply::UnknownNetworkError) ||
           e == QNetworkReply::ProtocolFailure;
}

}  // namespace

// Held by shared_ptr so that each handler can keep a weak reference: a signal that arrives after
// the owner has gone finds nothing to call.
struct CameraHttp::Impl : std::enable_shared_from_this<CameraHttp::Impl> {
    struct Waiting {
        QByteArray verb;
        std::string path;
        QByteArray body;
        Done done;
    };
    struct Running {
        // Becomes null if Qt deletes the reply first, for instance together with its loader; each
        // use tests it.
        QPointer<QNetworkReply> reply;
        QByteArray body;
        std::optional<std::string> cut;  // why the client ended it
        Done done;
    };

    QNetworkAccessManager* loader = nullptr;
    std::string base;
    Limits limits;
    std::deque<Waiting> waiting;
    std::map<std::uint64_t, Running> running;
    // Only ever grows, so a late timer or signal can't hit a newer request that took over an old
    // number.
    std::uint64_t nextId = 0;

    void enqueue(Waiting w) {
        waiting.push_back(std::move(w));
        pump();
    }

    void pump() {
        // A limit of zero or less counts as one, or nothing would ever start. With a limit of 2
        // and five requests, two start and three wait for finished() to free a place.
        while (!waiting.empty() && static_cast<int>(running.size()) < std::max(1, limits.connections)) {
            Waiting w = std::move(waiting.front());
            waiting.pop_front();
            start(std::move(w));
        }
    }

    void start(Waiting w) {
        const QUrl url(QString::fromStdString(base + w.path), QUrl::StrictMode);
        // The handler is called at once, possibly before get() or put() has returned. The request
        // takes no place in the running table, so pump() goes straight on to the next.
        if (!url.isValid() || url.host().isEmpty()) {
            w.done(Answer{0, "not a URL", {}});
            return;
        }
        auto request = platform::urlRequest(url, cameraMillis(limits.transferTimeout));
        QNetworkReply* reply = nullptr;
        if (w.verb == "PUT") {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            reply = loader->put(request, w.body);
        } else {
            reply = loader->get(request);
        }
        const auto id = nextId++;
        // Entered before the signals are connected, since their handlers look the request up by
        // its number.
        running[id] = Running{reply, {}, std::nullopt, std::move(w.done)};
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
        // Counts from the start of the request, not from its time in the waiting queue. The reply
        // is the context object, so the timer dies with it; if it fires after finished(), cut()
        // finds no entry.
        QTimer::singleShot(cameraMillis(limits.wholeTimeout), reply, [weak, id, seconds = limits.wholeTimeout] {
            if (auto self = weak.lock()) self->cut(id, "no whole answer within " + secondsText(seconds));
        });
    }

    static std::string secondsText(double s) {
        // Rounds to the nearest millisecond: 5.0 gives "5 s" and 1.5 gives "1500 ms".
        const auto ms = static_cast<long long>(s * 1000.0 + 0.5);
        if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
        return std::to_string(ms) + " ms";
    }

    void cut(std::uint64_t id, std::string why) {
        const auto it = running.find(id);
        // The first reason stands. A request cut for its size keeps that message even if the time
        // runs out afterwards.
        if (it == running.end() || !it->second.reply || it->second.cut) return;
        it->second.cut = std::move(why);
        // The abort runs finished() inside this call, which erases the entry, so neither this
        // iterator nor the caller's may be used afterwards.
        it->second.reply->abort();  // finished() follows at once
    }

    void headersCame(std::uint64_t id) {
        const auto it = running.find(id);
        if (it == running.end() || !it->second.reply) return;
        // A declared length over the cap ends the request before its body is collected. The header
        // may be missing, so bytesCame() counts as well.
        const QVariant length = it->second.reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > static_cast<long long>(limits.bodyCap)) cut(id, tooLarge());
    }

    void bytesCame(std::uint64_t id) {
        const auto it = running.find(id);
        if (it == running.end() || !it->second.reply || it->second.cut || !it->second.reply->isOpen()) return;
        it->second.body += it->second.reply->readAll();
        // A body of exactly bodyCap bytes still passes; one more byte cuts the request.
        if (static_cast<std::size_t>(it->second.body.size()) > limits.bodyCap) cut(id, tooLarge());
    }

    std::string tooLarge() const { return "the answer was larger than " + std::to_string(limits.bodyCap) + " bytes"; }

    void finished(std::uint64_t id) {
        const auto it = running.find(id);
        if (it == running.end()) return;
        // Taken out before anything else happens, so its place is free for pump() and the handler
        // may send or cancel requests without disturbing this one.
        Running r = std::move(it->second);
        running.erase(it);
        Answer answer;
        if (r.reply) {
            const QVariant status = r.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            answer.status = status.isValid() ? status.toInt() : 0;
            if (!r.cut && r.reply->isOpen()) r.body += r.reply->readAll();
            const auto e = r.reply->error();
            // The client's own reason is tested first because its abort also shows up as a
            // cancelled operation. A cancellation without a reason is the transfer timeout running
            // out.
            if (r.cut) answer.error = *r.cut;
            else if (e == QNetworkReply::OperationCanceledError || e == QNetworkReply::TimeoutError)
                answer.error = "no byte moved for " + secondsText(limits.transferTimeout);
            else if (cameraTransportError(e, answer.status)) answer.error = r.reply->errorString().toStdString();
            // An HTTP error status alone sets no error: a 404 reaches the handler with its status
            // and its body, and judging it is left to the caller.
            if (!answer.error) answer.body = r.body.toStdString();
            r.reply->deleteLater();
        } else {
            answer.error = "the request was lost";
        }
        // The next waiting request takes the freed place before the answer
        // is handled, so requests keep their order.
        pump();
        if (r.done) r.done(std::move(answer));
    }

    void cancelAll() {
        waiting.clear();
        // Moved to a local table first, so the live one is already empty while the replies are
        // being aborted.
        auto all = std::move(running);
        running.clear();
        for (auto& [id, r] : all) {
            if (!r.reply) continue;
            // Disconnected before the abort, which would otherwise emit finished at once. The
            // handlers of cancelled requests are therefore never called, whether they were running
            // or waiting.
            QObject::disconnect(r.reply, nullptr, nullptr, nullptr);
            r.reply->abort();
            r.reply->deleteLater();
        }
    }
};

CameraHttp::CameraHttp(QObject* context, std::string base, Limits limits) : impl_(std::make_shared<Impl>()) {
    impl_->loader = platform::newUrlLoader(context);
    // A camera is reached directly: never through a proxy the environment
    // names, which would carry its requests somewhere else.
    impl_->loader->setProxy(QNetworkProxy::NoProxy);
    impl_->base = std::move(base);
    impl_->limits = limits;
}

CameraHttp::~CameraHttp() {
    // It may end on another thread than the queue's: the loader, and its
    // replies with it, are deleted on their own thread, and the replies'
    // handlers find nothing left to call.
    impl_->loader->deleteLater();
}

// The path is appended to the base as it stands, so the base has to bring any slash between them.
void CameraHttp::get(const std::string& path, Done done) { impl_->enqueue({"GET", path, {}, std::move(done)}); }

void CameraHttp::put(const std::string& path, std::string json, Done done) {
    impl_->enqueue({"PUT", path, QByteArray::fromStdString(json), std::move(done)});
}

void CameraHttp::cancelAll() { impl_->cancelAll(); }
