// The HTTP requests of the device clients against a small HTTP device on
// 127.0.0.1 that answers each path as the test says: what goes out (method,
// body, content type, cookie), what an answer carries (status, body, every
// Set-Cookie), answers too large, requests given up, and that the device
// never sees more than two connections from us, even from requests that got
// no answer, nor any after the requests are cancelled or ended.
#include "net/HttpRequests.h"

#include "platform/Dispatch.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

// One HTTP device on 127.0.0.1: each connection gets one request and one
// answer (then the device closes it), or, for a path it is told to keep
// quiet on, no answer while the connection stays open until the client
// closes it.
//
// Its log and counts say when the client closed a connection as the kernel
// saw it, not when that connection's thread woke to the close: on a busy
// machine the thread may wake long after the client's next requests came.
// Every event of the device first notes the closes before it.
class HttpRequestsDevice {
public:
    struct Seen {
        std::string head;  // request line and headers
        std::string body;
    };

    HttpRequestsDevice() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~HttpRequestsDevice() {
        ending_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        {
            std::lock_guard l(m_);
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : connections_) t.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // The whole answer written for `path`; a path with none is kept quiet.
    void answer(const std::string& path, std::string raw) {
        std::lock_guard l(m_);
        answers_[path] = std::move(raw);
    }

    std::string log() const {
        std::lock_guard l(m_);
        noteClosesLocked();
        return log_;
    }
    std::vector<Seen> seen() const {
        std::lock_guard l(m_);
        return seen_;
    }
    bool ok() const { return port_ > 0; }
    // Connections the client holds open now.
    int openNow() const {
        std::lock_guard l(m_);
        noteClosesLocked();
        return static_cast<int>(open_.size() - closedSeen_.size());
    }
    int mostOpenAtOnce() const { return mostOpen_; }
    // What each connection open now was asked ("" before its request came).
    std::string openPaths() const {
        std::lock_guard l(m_);
        noteClosesLocked();
        std::string all;
        for (int fd : open_)
            if (!closedSeen_.count(fd)) all += "[" + pathOf_[fd] + "] ";
        return all;
    }

private:
    // True once the client has closed (or reset) its side: the kernel's
    // state of the connection, whatever its thread has read so far. Our own
    // side closing after an answer leaves it open until the client closes.
    static bool closedByClient(int fd) {
        tcp_info info{};
        socklen_t len = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return true;
        return info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_FIN_WAIT1 &&
               info.tcpi_state != TCP_FIN_WAIT2;
    }

    // Logs the close of every connection the client has closed since the
    // last look.
    void noteClosesLocked() const {
        for (int fd : open_)
            if (!closedSeen_.count(fd) && closedByClient(fd)) {
                closedSeen_.insert(fd);
                log_ += "-" + pathOf_[fd] + "@" + std::to_string(fd) + " ";
            }
    }

    void acceptLoop() {
        while (!ending_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard l(m_);
            noteClosesLocked();
            open_.push_back(fd);
            pathOf_[fd] = "";
            log_ += "+" + std::to_string(fd) + " ";
            mostOpen_ = std::max(mostOpen_.load(), static_cast<int>(open_.size() - closedSeen_.size()));
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string in;
        char buf[4096];
        std::size_t headEnd = std::string::npos;
        std::size_t want = 0;
        while (true) {
            if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
                headEnd += 4;
                std::string lower = in.substr(0, headEnd);
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                const auto cl = lower.find("content-length:");
                if (cl != std::string::npos) want = std::stoul(lower.substr(cl + 15));
            }
            if (headEnd != std::string::npos && in.size() >= headEnd + want) break;
            const auto n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return closed(fd);
            in.append(buf, static_cast<std::size_t>(n));
        }
        const std::string head = in.substr(0, headEnd);
        const auto pathStart = head.find(' ') + 1;
        const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
        std::optional<std::string> raw;
        {
            std::lock_guard l(m_);
            noteClosesLocked();
            seen_.push_back({head, in.substr(headEnd, want)});
            pathOf_[fd] = path;
            log_ += "?" + path + "@" + std::to_string(fd) + " ";
            if (const auto it = answers_.find(path); it != answers_.end()) raw = it->second;
        }
        if (raw) {
            for (std::size_t sent = 0; sent < raw->size();) {
                const auto n = ::send(fd, raw->data() + sent, raw->size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
        }
        // Until the client goes.
        while (::recv(fd, buf, sizeof buf, 0) > 0) {}
        closed(fd);
    }

    void closed(int fd) {
        std::lock_guard l(m_);
        noteClosesLocked();
        if (!closedSeen_.count(fd)) log_ += "-" + pathOf_[fd] + "@" + std::to_string(fd) + " ";
        closedSeen_.erase(fd);
        open_.erase(std::find(open_.begin(), open_.end(), fd));
        pathOf_.erase(fd);
        ::close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> ending_{false};
    std::thread acceptor_;
    mutable std::mutex m_;
    std::map<std::string, std::string> answers_;
    std::vector<Seen> seen_;
    std::vector<int> open_;             // until their threads close them
    mutable std::set<int> closedSeen_;  // of those, the ones the client closed
    mutable std::map<int, std::string> pathOf_;
    mutable std::string log_;
    std::vector<std::thread> connections_;
    std::atomic<int> mostOpen_{0};
};

std::string httpRequestsAnswer(const std::string& statusLine, const std::string& body,
                               const std::string& headers = {}) {
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// The requests on a queue of their own, as a device client has them, and
// every answer they handed over, with the tag of its request.
struct HttpRequestsRig {
    explicit HttpRequestsRig(HttpRequests::Limits limits = quick()) {
        queue->sync([&] { http = std::make_unique<HttpRequests>(queue->context(), limits); });
    }
    ~HttpRequestsRig() {
        queue->sync([&] { http.reset(); });
    }

    static HttpRequests::Limits quick() {
        HttpRequests::Limits limits;
        limits.transferTimeout = 2s;
        limits.wholeRequest = 3s;
        return limits;
    }

    void send(const std::string& tag, HttpRequests::Request request) {
        queue->async([this, tag, request = std::move(request)]() mutable {
            http->send(std::move(request), [this, tag](HttpRequests::Answer a) {
                std::lock_guard l(m);
                answers.emplace_back(tag, std::move(a));
            });
        });
    }
    void get(const std::string& tag, const std::string& url) { send(tag, {.url = url}); }

    std::vector<std::pair<std::string, HttpRequests::Answer>> heard() const {
        std::lock_guard l(m);
        return answers;
    }
    bool waitForAnswers(std::size_t n, std::chrono::milliseconds timeout = testsupport::patience) const {
        return waitUntil([&] { return heard().size() >= n; }, timeout);
    }
    std::optional<HttpRequests::Answer> answerTo(const std::string& tag) const {
        for (auto& [t, a] : heard())
            if (t == tag) return a;
        return std::nullopt;
    }

    platform::QueuePtr queue = platform::DispatchQueue::create("test.http");
    std::unique_ptr<HttpRequests> http;
    mutable std::mutex m;
    std::vector<std::pair<std::string, HttpRequests::Answer>> answers;
};

}  // namespace

TEST(HttpRequests, WhatGoesOutAndWhatAnAnswerCarries) {
    HttpRequestsDevice device;
    ASSERT_TRUE(device.ok());
    device.answer("/get", httpRequestsAnswer("200 OK", "{\"a\":1}",
                                             "Set-Cookie: session=abc; Path=/\r\nSet-Cookie: theme=dark\r\n"));
    device.answer("/put", httpRequestsAnswer("204 No Content", ""));
    device.answer("/post", httpRequestsAnswer("200 OK", "signed in"));
    device.answer("/400", httpRequestsAnswer("400 Bad Request", "what?"));
    device.answer("/407", httpRequestsAnswer("407 Proxy Authentication Required", "who?"));
    device.answer("/away", httpRequestsAnswer("302 Found", "", "Location: http://127.0.0.2:9/elsewhere\r\n"));

    HttpRequestsRig rig;
    rig.send("get", {.url = device.url("/get"), .cookie = "session=old"});
    rig.send("put", {.method = HttpRequests::Method::put,
                     .url = device.url("/put"),
                     .body = "{\"gain\":6}",
                     .contentType = "application/json"});
    rig.send("post", {.method = HttpRequests::Method::post,
                      .url = device.url("/post"),
                      .body = "password=x%20y",
                      .contentType = "application/x-www-form-urlencoded"});
    rig.get("400", device.url("/400"));
    rig.get("407", device.url("/407"));
    rig.get("away", device.url("/away"));
    ASSERT_TRUE(rig.waitForAnswers(6));

    struct Case {
        std::string tag;
        int status;
        std::string body;
        std::optional<std::string> setCookie;
    };
    const std::vector<Case> cases = {
        {"get", 200, "{\"a\":1}", "session=abc; Path=/, theme=dark"},
        {"put", 204, "", std::nullopt},
        {"post", 200, "signed in", std::nullopt},
        {"400", 400, "what?", std::nullopt},
        {"407", 407, "who?", std::nullopt},
        // A redirect is an answer, never followed.
        {"away", 302, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto a = rig.answerTo(c.tag);
        ASSERT_TRUE(a) << c.tag;
        EXPECT_EQ(a->status, c.status) << c.tag;
        EXPECT_EQ(a->body, c.body) << c.tag;
        EXPECT_EQ(a->setCookie, c.setCookie) << c.tag;
        EXPECT_EQ(a->error, std::nullopt) << c.tag;
    }

    const auto seen = device.seen();
    ASSERT_EQ(seen.size(), 6u);
    const auto find = [&](const std::string& requestLine) {
        for (const auto& s : seen)
            if (s.head.rfind(requestLine, 0) == 0) return s;
        ADD_FAILURE() << "never asked: " << requestLine;
        return HttpRequestsDevice::Seen{};
    };
    const auto get = find("GET /get HTTP/1.1\r\n");
    EXPECT_NE(get.head.find("\r\nCookie: session=old\r\n"), std::string::npos) << get.head;
    const auto put = find("PUT /put HTTP/1.1\r\n");
    EXPECT_EQ(put.body, "{\"gain\":6}");
    EXPECT_NE(put.head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << put.head;
    EXPECT_EQ(put.head.find("Cookie:"), std::string::npos) << put.head;
    const auto post = find("POST /post HTTP/1.1\r\n");
    EXPECT_EQ(post.body, "password=x%20y");
    EXPECT_NE(post.head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos)
        << post.head;
}

// A body longer than the cap is no answer, whether its length was declared
// or not; the status that began it is kept, so the caller can say it.
TEST(HttpRequests, AnAnswerPastTheCapIsNoAnswerButKeepsItsStatus) {
    HttpRequestsDevice device;
    ASSERT_TRUE(device.ok());
    const std::string exact(1000, 'x');
    const std::string over(1001, 'x');
    device.answer("/exact", httpRequestsAnswer("200 OK", exact));
    device.answer("/declared", httpRequestsAnswer("200 OK", over));
    device.answer("/undeclared", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + over);
    device.answer("/ok", httpRequestsAnswer("200 OK", "fine"));

    auto limits = HttpRequestsRig::quick();
    limits.bodyCap = 1000;
    HttpRequestsRig rig(limits);
    rig.get("exact", device.url("/exact"));
    rig.get("declared", device.url("/declared"));
    rig.get("undeclared", device.url("/undeclared"));
    rig.get("ok", device.url("/ok"));
    ASSERT_TRUE(rig.waitForAnswers(4));

    const auto whole = rig.answerTo("exact");
    EXPECT_EQ(whole->body, exact);
    EXPECT_EQ(whole->error, std::nullopt);
    for (const std::string tag : {"declared", "undeclared"}) {
        const auto a = rig.answerTo(tag);
        EXPECT_EQ(a->status, 200) << tag;
        EXPECT_EQ(a->body, "") << tag;
        EXPECT_EQ(a->error, "the answer was larger than 1000 bytes") << tag;
    }
    // Requests after the ones given up are still asked and answered.
    EXPECT_EQ(rig.answerTo("ok")->body, "fine");
}

// Requests a device accepted and never answered are given up by the whole
// request timer; their connections count against the two until they are
// closed, later requests wait in order, and nothing more than two is ever
// open at the device.
TEST(HttpRequests, GivenUpRequestsHoldTheirPlaceUntilTheirConnectionsEnd) {
    HttpRequestsDevice device;
    ASSERT_TRUE(device.ok());
    for (const std::string p : {"/1", "/2", "/3", "/4"}) device.answer(p, httpRequestsAnswer("200 OK", p));

    auto limits = HttpRequestsRig::quick();
    limits.wholeRequest = 300ms;
    HttpRequestsRig rig(limits);
    rig.get("quiet a", device.url("/quiet"));
    rig.get("quiet b", device.url("/quiet"));
    for (const std::string p : {"/1", "/2", "/3", "/4"}) rig.get(p, device.url(p));
    ASSERT_TRUE(rig.waitForAnswers(6));

    // None was asked before both quiet connections were closed.
    const std::string log = device.log();
    const auto lastQuietClosed = log.rfind("-/quiet");
    ASSERT_NE(lastQuietClosed, std::string::npos) << log;
    for (const std::string p : {"/1", "/2", "/3", "/4"}) EXPECT_GT(log.find("?" + p + "@"), lastQuietClosed) << log;
    for (const std::string tag : {"quiet a", "quiet b"}) {
        const auto a = rig.answerTo(tag);
        EXPECT_EQ(a->status, 0) << tag;
        EXPECT_EQ(a->error, "no whole answer within 300 ms") << tag;
    }
    for (const std::string p : {"/1", "/2", "/3", "/4"}) EXPECT_EQ(rig.answerTo(p)->body, p);
    EXPECT_LE(device.mostOpenAtOnce(), HttpRequests::maxUnderWay) << device.log();
    // The loader may keep a connection for later; none outlives the requests.
    rig.queue->sync([&] { rig.http.reset(); });
    EXPECT_TRUE(waitUntil([&] { return device.openNow() == 0; })) << device.openPaths();
}

// A refused connection and a text that is no URL are no answers; the
// requests after them still go out.
TEST(HttpRequests, NoAnswerIsSaid) {
    HttpRequestsDevice device;
    ASSERT_TRUE(device.ok());
    device.answer("/ok", httpRequestsAnswer("200 OK", "fine"));
    // A port of this machine that nothing listens on.
    const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(refusing, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";

    HttpRequestsRig rig;
    rig.get("refused", refused);
    rig.get("no url", "http://exa mple/");
    rig.get("ok", device.url("/ok"));
    ASSERT_TRUE(rig.waitForAnswers(3));
    ::close(refusing);

    const auto r = rig.answerTo("refused");
    EXPECT_EQ(r->status, 0);
    EXPECT_TRUE(r->error && !r->error->empty());
    EXPECT_EQ(rig.answerTo("no url")->error, "not a URL");
    EXPECT_EQ(rig.answerTo("ok")->body, "fine");
    EXPECT_EQ(device.seen().size(), 1u);
}

// Cancelled requests, running or waiting, are never answered, and their
// connections end; so do those of requests ended with their owner, from
// another thread than the queue's.
TEST(HttpRequests, CancelledOrEndedRequestsAnswerNothingAndLeaveNoConnection) {
    HttpRequestsDevice device;
    ASSERT_TRUE(device.ok());
    device.answer("/ok", httpRequestsAnswer("200 OK", "fine"));
    {
        HttpRequestsRig rig;
        rig.get("quiet a", device.url("/quiet"));
        rig.get("quiet b", device.url("/quiet"));
        rig.get("waiting", device.url("/ok"));
        ASSERT_TRUE(waitUntil([&] { return device.seen().size() == 2; }));
        rig.queue->sync([&] { rig.http->cancelAll(); });
        ASSERT_TRUE(waitUntil([&] { return device.openNow() == 0; }));
        rig.get("after", device.url("/ok"));
        ASSERT_TRUE(rig.waitForAnswers(1));
        EXPECT_EQ(rig.heard().size(), 1u);
        EXPECT_EQ(rig.answerTo("after")->body, "fine");
    }
    {
        HttpRequestsRig rig;
        rig.get("quiet", device.url("/quiet"));
        ASSERT_TRUE(waitUntil([&] { return device.seen().size() == 4; }));
        rig.http.reset();  // on this thread, not the queue's
        EXPECT_TRUE(waitUntil([&] { return device.openNow() == 0; }));
        EXPECT_TRUE(rig.heard().empty());
    }
    EXPECT_LE(device.mostOpenAtOnce(), HttpRequests::maxUnderWay);
}
