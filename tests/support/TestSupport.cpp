#include "support/TestSupport.h"
#include "support/TestPaths.h"

#include "beacon/HealthBeacon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {
fs::path makeTemp(const char* prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return fs::path(buf.data());
}

int freePort(int type) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}
}  // namespace

TempHome::TempHome() : root_(makeTemp("parlane-home-")) {
    const std::pair<const char*, fs::path> vars[] = {
        {"HOME", root_},
        {"XDG_CONFIG_HOME", root_ / "config"},
        {"XDG_STATE_HOME", root_ / "state"},
        {"XDG_DATA_HOME", root_ / "data"},
        {"XDG_CACHE_HOME", root_ / "cache"},
    };
    for (const auto& [name, value] : vars) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old ? old : ""});
        fs::create_directories(value);
        ::setenv(name, value.c_str(), 1);
    }
}

TempHome::~TempHome() {
    for (const auto& s : saved_) {
        if (s.had) ::setenv(s.name.c_str(), s.value.c_str(), 1);
        else ::unsetenv(s.name.c_str());
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

TempDir::TempDir() : root_(makeTemp("parlane-tmp-")) {}
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

bool isLocal(const std::string& host) {
    std::string h = host;
    if (h.size() > 1 && h.front() == '[') {
        const auto close = h.find(']');
        if (close == std::string::npos) return false;
        h = h.substr(1, close - 1);
    } else if (std::count(h.begin(), h.end(), ':') == 1) {
        h.resize(h.find(':'));  // host:port
    }
    if (h == "localhost" || h == "::1") return true;
    in_addr a{};
    return ::inet_pton(AF_INET, h.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

std::string requireLocal(std::string host) {
    if (!isLocal(host))
        ADD_FAILURE() << "a test device at " << host << ": tests send only to this machine (127.0.0.x, ::1)";
    return host;
}

int freeUdpPort() { return freePort(SOCK_DGRAM); }
int freeTcpPort() { return freePort(SOCK_STREAM); }

fs::path grabDir(const std::string& folder) {
    const auto dir = fs::path(testpaths::grabs()) / folder;
    fs::create_directories(dir);
    return dir;
}

bool saveGrab(QWidget& widget, const std::string& folder, const std::string& name) {
    return widget.grab().save(QString::fromStdString((grabDir(folder) / name).string()));
}

}  // namespace testsupport

namespace {

// The program quits with QCoreApplication::exit(), and a test may make it
// quit (the second copy, a signal, the quit question answered). Outside
// QCoreApplication::exec() that call leaves the application "quitting" for
// the rest of the process: every later modal loop (an alert's exec())
// returns at once, unanswered, so the tests after it would see no alert.
// After such a test the application is taken through exec() once, which
// clears that state, so each test starts with the application as new.
class QuitStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!quitting()) return;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

private:
    // A modal loop started now returns at once (-1) when the application is
    // quitting; else it runs until its own timer ends it.
    static bool quitting() {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
        return probe.exec() == -1;
    }
};

}  // namespace

// Every test executable runs inside a Qt application object, so the main
// queue and widgets work as they do in the program.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", testpaths::testQpa(), 1);
    QApplication app(argc, argv);
    // The application's health beacon multicasts on every interface of the
    // machine; in the tests it stays on the loopback. The beacon's own tests
    // that read the real list do so in namespaces they make.
    HealthBeacon::setDefaultInterfaceReader([] {
        auto all = HealthBeacon::systemInterfaces();
        if (all) std::erase_if(*all, [](const HealthBeacon::InterfaceAddress& a) { return !a.loopback; });
        return all;
    });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitStateReset);
    return RUN_ALL_TESTS();
}
