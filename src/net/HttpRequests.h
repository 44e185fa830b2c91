#pragma once
// The HTTP requests of one device client, on the client's own queue: made
// there, called there, and every answer handed over there. It holds its own
// rules, whatever the loader underneath would allow:
// - at most `connections` requests under way at once (later ones wait their
//   turn, in order), so a device never sees more connections from us;
// - every request ended by a transfer timeout (no byte moved) and by a
//   whole-request timer;
// - an answer body read up to `bodyCap` bytes: a longer one is no answer;
// - no redirect ever followed (a password or a session cookie goes to the
//   host the operator typed and nowhere else), no proxy, no cookie kept.
//
// A request that ends with no answer may leave its connection open inside
// the loader (a device that accepted and never answered): that loader takes
// no more requests and is ended, with its connections, as soon as nothing
// else runs on it; until then the connection it may hold still counts
// against the limit.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

class HttpRequests {
public:
    static constexpr int maxUnderWay = 2;
    static constexpr std::size_t maxBody = std::size_t{1} << 20;

    struct Limits {
        std::chrono::milliseconds transferTimeout{5000};  // without a byte moving
        std::chrono::milliseconds wholeRequest{10000};    // from the start of a request to its end
        int connections = maxUnderWay;
        std::size_t bodyCap = maxBody;
    };

    enum class Method { get, put, post };

    struct Request {
        Method method = Method::get;
        std::string url;  // a whole http URL
        std::optional<std::string> body;
        std::string contentType;            // sent with a body
        std::optional<std::string> cookie;  // goes unchanged into the Cookie header
    };

    // What came back. `error` says why no whole answer came (refused, timed
    // out, cut short, not HTTP, too large); an HTTP status that is not a
    // success is an answer, not an error. `status` is the HTTP status
    // whenever an answer began, even one that then failed, else 0. `body`
    // and `setCookie` (every Set-Cookie value, joined by ", ") come only
    // with a whole answer.
    struct Answer {
        int status = 0;
        std::string body;
        std::optional<std::string> setCookie;
        std::optional<std::string> error;
    };
    using Done = std::function<void(Answer)>;

    // Made on the queue whose context object is `context`.
    HttpRequests(QObject* context, Limits limits);
    // May run on any thread; no `done` is called after it.
    ~HttpRequests();
    HttpRequests(const HttpRequests&) = delete;
    HttpRequests& operator=(const HttpRequests&) = delete;

    void send(Request request, Done done);
    // Ends every request, under way or waiting, without answering any, and
    // the connections they held.
    void cancelAll();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
