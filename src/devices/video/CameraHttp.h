#pragma once
// The HTTP requests of one camera client. It lives on the client's queue:
// made there, called there, and its answers come back there. It holds its
// own rules, whatever the loader underneath would allow: at most
// `connections` requests at a time to the camera (later ones wait their
// turn, in order), every request ended by a transfer timeout (no byte moved)
// and by a whole-request timeout, an answer body read up to `bodyCap` bytes
// (more is no answer), no redirect followed, no cookie kept, no proxy.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

class CameraHttp {
public:
    struct Limits {
        double transferTimeout = 5.0;  // seconds without a byte moving
        double wholeTimeout = 10.0;    // seconds from the start of a request to its end
        int connections = 2;
        std::size_t bodyCap = std::size_t(1) << 20;
    };

    // What came back. `status` is the HTTP status when an HTTP answer began,
    // else 0. `error` says why the answer did not come whole (refused,
    // timed out, cut short, too large); an HTTP status that is not a success
    // is no error here.
    struct Answer {
        int status = 0;
        std::optional<std::string> error;
        std::string body;
    };
    using Done = std::function<void(Answer)>;

    // `base` ends in "/"; paths are added to it. Make it on the queue whose
    // context object is `context`.
    CameraHttp(QObject* context, std::string base, Limits limits);
    // May run on any thread; nothing is called after it.
    ~CameraHttp();
    CameraHttp(const CameraHttp&) = delete;
    CameraHttp& operator=(const CameraHttp&) = delete;

    void get(const std::string& path, Done done);
    void put(const std::string& path, std::string json, Done done);
    // Ends every request, running or waiting, without calling its `done`.
    // On the queue.
    void cancelAll();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
