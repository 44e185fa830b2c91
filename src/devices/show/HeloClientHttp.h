#pragma once
// The HTTP requests of one HELO client, on the client's own queue: at most
// two under way at once (more wait their turn, so the device never sees more
// than two connections from us), each ended by a whole-request timer as well
// as by the loader's transfer timeout, no redirect ever followed (a password
// or a session cookie goes to the host the operator typed and nowhere else),
// no proxy, and at most 1 MiB of body read: a longer answer counts as none.
//
// A request that ends with no answer may leave its connection open inside
// the loader (a device that accepted and never answered): that loader takes
// no more requests and is ended, with its connections, as soon as nothing
// else runs on it; until then the connection it may hold still counts
// against the two.
//
// An answer is its HTTP status, its body and its Set-Cookie values joined by
// ", "; the status is 0 when no whole HTTP answer came (refused, timed out,
// cut short, not HTTP at all, too long, cancelled).
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

struct HeloHttpAnswer {
    int status = 0;
    std::string body;
    std::optional<std::string> setCookie;
};

class HeloClientHttp {
public:
    using Done = std::function<void(HeloHttpAnswer)>;

    static constexpr std::size_t maxBody = std::size_t{1} << 20;
    static constexpr int maxUnderWay = 2;

    // Made on the queue whose thread `context` belongs to; every answer is
    // handed over on that thread.
    HeloClientHttp(QObject* context, std::chrono::milliseconds transferTimeout, std::chrono::milliseconds wholeRequest);
    ~HeloClientHttp();
    HeloClientHttp(const HeloClientHttp&) = delete;
    HeloClientHttp& operator=(const HeloClientHttp&) = delete;

    // A GET, or a form POST when `form` is given; `cookie` goes unchanged
    // into the Cookie header. `url` is a whole http URL.
    void send(const std::string& url, std::optional<std::string> form, std::optional<std::string> cookie, Done done);
    // Ends every request, under way or waiting, without answering any.
    void cancelAll();

private:
    struct Loader {
        QNetworkAccessManager* manager = nullptr;
        int underWay = 0;
        int held = 0;  // requests that ended with no answer, whose connection may still be open
        bool retired = false;
    };
    struct Pending {
        std::string url;
        std::optional<std::string> form;
        std::optional<std::string> cookie;
        Done done;
    };
    int connectionsInUse() const;
    Loader& current();
    void endIfIdle(std::list<Loader>::iterator loader);
    void startNext();
    void start(Pending p);

    QObject* context_;
    std::chrono::milliseconds transferTimeout_;
    std::chrono::milliseconds wholeRequest_;
    std::deque<Pending> waiting_;
    std::list<Loader> loaders_;  // the last one takes new requests unless retired
    std::set<QNetworkReply*> underWay_;
};
