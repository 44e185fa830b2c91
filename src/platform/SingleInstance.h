#pragma once
// Finding the copy of the program that is already running for this user,
// and asking it to come forward. The first copy listens on a per-user local
// socket; a later copy that can connect knows it is not alone. The first
// copy answers the request with one line saying what it did.
#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
public:
    // The per-user socket path for the fixed application id: in the
    // session's runtime folder, else in a folder of this user's own in the
    // temporary folder. A socket is used only in a folder this user owns and
    // nobody else may write to; elsewhere no copy is found and none listens.
    static std::string defaultSocketPath();

    explicit SingleInstance(std::string socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another copy answers on the socket; it has been asked to
    // bring its window forward, and its answer waited for as long again
    // (the events of this thread run meanwhile).
    bool anotherIsRunning(int timeoutMs = 500);
    // The other copy's answer line to the last request (without its line
    // end); nothing when none came in time.
    const std::optional<std::string>& answer() const { return answer_; }

    // Starts answering later copies; `onRaise` runs on this thread when one
    // asks, and what it returns is the answer sent back. A socket left
    // behind by a crashed copy is taken over. Returns an empty string on
    // success, else the reason.
    std::string listen(std::function<std::string()> onRaise);

private:
    std::string path_;
    QLocalServer* server_ = nullptr;
    std::function<std::string()> onRaise_;
    std::optional<std::string> answer_;
};

} // namespace platform
