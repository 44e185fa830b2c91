#pragma once
// An X server of the test's own (Xvfb) on a display number that no other X
// server on this machine holds, ended as a desktop ends it.
//
// The number: the server is asked for one display after another, from a
// place of the process's own, and takes the first whose lock file
// (/tmp/.X<n>-lock) it can make; the lock is made atomically by the server
// itself and kept while it runs, so two servers never hold one number
// whatever network namespaces they run in. -displayfd, letting the server
// pick, takes no lock and only looks for a free socket name in its own
// network namespace: every server started in a namespace of its own picked
// :0, and each replaced the others' /tmp/.X11-unix/X0.
//
// The server is ready once its own socket answers in this thread's
// namespace, served by its own process (the peer of the connection, as the
// kernel names it): a number whose name another server holds is never
// taken for this one.
//
// The end: SIGTERM, on which the server removes its lock and its socket;
// SIGKILL left both behind for every later server to step over.
#include <QProcess>
#include <QString>

#include <string>

namespace testsupport {

class XServer {
public:
    explicit XServer(const QString& screen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool up() const { return !display_.empty(); }
    // ":<n>", empty until the server is up.
    const std::string& display() const { return display_; }
    int number() const { return number_; }
    qint64 pid() const { return process_.processId(); }
    // Why the server is not up, when it is not.
    const std::string& why() const { return why_; }

    // The process serving the display's socket in this thread's network
    // namespace, or 0 when none answers.
    static qint64 servedBy(int number);

private:
    QProcess process_;
    std::string display_;
    int number_ = -1;
    std::string why_;
};

}  // namespace testsupport
