#pragma once
// A stand-in ZeroTier service (tests/peers/zerotier_service.py) on a
// loopback address, with the port file and token file the program reads
// written beside it in a folder of the test's.
#include <filesystem>
#include <string>
#include <vector>

class QProcess;

namespace testsupport {

class FakeZeroTier {
public:
    struct Options {
        std::string host = "127.0.0.1";
        double delaySeconds = 0.0;  // before every answer
        bool redirect = false;      // every answer a 302 to /elsewhere
    };

    // Serves `reply` to requests carrying `token`.
    FakeZeroTier(const std::filesystem::path& dir, const std::string& token, const std::string& reply,
                 Options options);
    FakeZeroTier(const std::filesystem::path& dir, const std::string& token, const std::string& reply)
        : FakeZeroTier(dir, token, reply, Options{}) {}
    ~FakeZeroTier();
    FakeZeroTier(const FakeZeroTier&) = delete;
    FakeZeroTier& operator=(const FakeZeroTier&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }

    // The port file holds the port and a line end, as the service writes it;
    // the token file holds the token the service expects.
    const std::filesystem::path& portFile() const { return portFile_; }
    const std::filesystem::path& tokenFile() const { return tokenFile_; }

    // What the next requests are answered with.
    void setReply(const std::string& reply);

    // One line per request received: "GET <path> token-ok|token-wrong|token-none <Host header>".
    std::vector<std::string> requests() const;

private:
    std::filesystem::path replyFile_, logFile_, portFile_, tokenFile_;
    QProcess* process_ = nullptr;
    int port_ = 0;
};

} // namespace testsupport
