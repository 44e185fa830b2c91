#pragma once
// Finding the copy of the program that is already running for this user,
// and asking it to come forward. The first copy listens on a per-user local
// socket; a later copy that can connect knows it is not alone.
#include <QObject>

#include <functional>
#include <string>

class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
public:
    // The per-user socket path for the fixed application id.
    static std::string defaultSocketPath();

    explicit SingleInstance(std::string socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another copy answers on the socket; it has been asked to
    // bring its window forward.
    bool anotherIsRunning(int timeoutMs = 500);

    // Starts answering later copies; `onRaise` runs on this thread when one
    // asks. A socket left behind by a crashed copy is taken over. Returns an
    // empty string on success, else the reason.
    std::string listen(std::function<void()> onRaise);

private:
    std::string path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> onRaise_;
};

} // namespace platform
