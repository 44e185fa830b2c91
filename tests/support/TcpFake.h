#pragma once
// A fake TCP device for the device-client tests: a Python program of
// tests/peers (tcp_fake.py, or a device fake built on it such as
// videohub_fake.py) run as a child process, listening on 127.0.0.1 or, when
// started from a NetnsThread, inside that thread's namespace. The test reads
// the port it listens on, sends it commands (serve, refuse, back, mute,
// stall, send HEX, garbage N, flood N, close, reset, and the device fake's
// own) and waits, bounded, for what it reports: connections accepted and
// closed, and the bytes received on each.
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class NetnsThread;

namespace testsupport {

class TcpFake {
public:
    struct Options {
        std::string script = "tcp_fake.py";  // a file of tests/peers
        std::vector<std::string> args;       // after the script, e.g. {"--host", "127.0.0.1"}
        NetnsThread* ns = nullptr;           // start it inside this namespace
    };

    explicit TcpFake(Options options);
    TcpFake() : TcpFake(Options{}) {}
    ~TcpFake();
    TcpFake(const TcpFake&) = delete;
    TcpFake& operator=(const TcpFake&) = delete;

    // True once the fake printed its port; else error() says why.
    bool ok() const { return port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    // The fake's process, for a test that stalls it whole (SIGSTOP, SIGCONT).
    pid_t pid() const { return pid_; }

    // Sends one command line and waits until the fake says it took effect
    // ("ok <word>"). False when it did not say so in time.
    bool command(const std::string& line, std::chrono::milliseconds timeout = testsupport::patience);

    // Every line the fake printed so far, in order.
    std::vector<std::string> lines() const;
    // Returns once every line the fake printed before this call has been
    // read, so the counts below are no older than what the client under test
    // has already seen (the fake's report and the client's socket are two
    // roads, and under load the report can be the slower one).
    bool sync() { return command("sync"); }

    // How many connections it accepted, and how many of them ended.
    int accepted() const;
    int closed() const;
    // The bytes received on connection k (counted from 1), or on all of
    // them in order when k is 0.
    std::string received(int k = 0) const;

    // Waits for pred (checked again at each line the fake prints and every
    // 50 ms) up to the timeout; its last answer.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = testsupport::patience);

private:
    void readLoop(int fd);
    int countOf(const std::string& prefix) const;

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    std::string error_;
    int port_ = 0;
    pid_t pid_ = -1;
    int toChild_ = -1;
    std::thread reader_;
};

} // namespace testsupport
