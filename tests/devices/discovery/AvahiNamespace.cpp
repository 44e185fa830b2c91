/*
 * Builds a Bonjour network for one test out of real tools run as child processes. The constructor
 * checks the namespace, the tools and the shared bus, lays out the veth pair and then starts the
 * daemon, stopping at the first step that fails. Publishing starts one process for each record and
 * learns the outcome from that process's log. A failure leaves its reason in error_, which is also
 * what ok() reads, so one failed step makes later publishing refuse. Teardown runs the other way:
 * publishers, then the daemon, then a wait until the bus has freed the daemon's name.
 */
#include "devices/discovery/AvahiNamespace.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Where a program is: the PATH, then the system folders a root shell has.
std::string avahiToolPath(const std::string& name) {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream in(path);
        // An empty piece of the PATH would stand for the current folder and is left out:
        // ":/usr/bin" gives /usr/bin only.
        for (std::string f; std::getline(in, f, ':');)
            if (!f.empty()) folders.push_back(f);
    }
    for (const char* f : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) folders.emplace_back(f);
    for (const auto& f : folders) {
        const std::string candidate = f + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // Empty means not found; callers test for that to name the missing tool.
    return {};
}

// A file that cannot be opened gives empty text, so a log may be polled before anything is in it.
std::string avahiReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Starts argv[0] (a full path) with stdout and stderr appended to `log`.
pid_t avahiSpawn(const std::vector<std::string>& argv, const std::string& log) {
    // The argument array is built before the fork, because the child of a process with several
    // threads may make only async-signal-safe calls until it execs. The pointers refer to the
    // strings in `argv`, and execv needs the null at the end.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Both descriptors close on exec, but the copies dup2 makes on 0, 1 and 2 do not, so the
    // program keeps just those of them.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        if (out >= 0) ::close(out);
        if (in >= 0) ::close(in);
        return -1;
    }
    // The pid tells only that the fork worked. A program that cannot be executed shows up later,
    // as a child that exited with 127.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test process that dies leaves no daemon behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(in);
    return pid;
}

// Reaps the child as well, so it answers true once: a later call finds no such child and gives
// false. Whoever sees true has to remember it.
bool avahiExited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Checks `pred` again every few milliseconds until it holds or `limit` passed.
bool avahiWaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        // The time is looked at only between two calls of `pred`, so a slow one can overrun the
        // limit. The last call counts a condition that came true just before the deadline.
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Connecting proves that someone listens, which the socket file alone would not. The connection is
// closed again at once.
bool avahiSocketAnswers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The process's private system bus: a dbus-daemon of the system type that
// lets everyone own and call anything, on a socket in a folder of its own.
class AvahiBus {
public:
    // The bus starts at the first call and ends with the process. A start that failed is not tried
    // again: later tests get the same error. Its socket is found by path, which a network
    // namespace does not separate, so tests in different namespaces can share it.
    static AvahiBus& shared() {
        static AvahiBus bus;
        return bus;
    }
    const std::string& error() const { return error_; }

    ~AvahiBus() {
        // Without this check a pid of -1 would send the signal to every process this one may
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    AvahiBus() {
        const std::string daemon = avahiToolPath("dbus-daemon");
        if (daemon.empty()) {
            error_ = "dbus-daemon is not installed (scripts/deps.sh installs dbus)";
            return;
        }
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/parlane-avahi-bus-XXXXXX";
        if (!::mkdtemp(pattern)) {
            error_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        folder_ = pattern;
        const std::string socket = folder_ + "/system_bus_socket";
        const std::string config = folder_ + "/system.conf";
        // The unnamed stream is closed at the end of this statement, so the whole text is on disk
        // before the daemon reads it.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig>\n"
                                 "  <type>system</type>\n"
                                 "  <listen>unix:path="
                              << socket
                              << "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow user=\"*\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow receive_sender=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n";
        // With --nofork the daemon stays the process that was spawned, so pid_ is the one to
        // signal and wait for.
        pid_ = avahiSpawn({daemon, "--config-file=" + config, "--nofork", "--nopidfile"}, folder_ + "/bus.log");
        if (pid_ < 0) {
            error_ = "dbus-daemon could not be started";
            return;
        }
        // The wait also ends when the daemon exits, so that a refused configuration does not cost
        // the full ten seconds. Asking the socket again tells the two outcomes apart.
        if (!avahiWaitFor([&] { return avahiSocketAnswers(socket) || avahiExited(pid_); }, std::chrono::seconds(10)) ||
            !avahiSocketAnswers(socket)) {
            error_ = "the private system bus did not come up: " + avahiReadFile(folder_ + "/bus.log");
            return;
        }
        // Read by libdbus once per process, by the daemon and by avahi-publish.
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    }

    std::string folder_;
    std::string error_;
    pid_t pid_ = -1;
};

}  // namespace

// The key joins name and type, so one name can be published under several types and each withdrawn
// alone: "A" with "_x._tcp" gives "A|_x._tcp".
AvahiPublication AvahiPublication::service(const std::string& name, const std::string& type, int port,
                                           const std::string& hostName) {
    return {name + "|" + type, {"-s", "-H", hostName, name, type, std::to_string(port)}};
}

AvahiPublication AvahiPublication::address(const std::string& hostName, const std::string& address) {
    return {hostName, {"-a", "-R", hostName, address}};
}

std::string AvahiNamespace::hostAddress(int n) { return "10.44.0." + std::to_string(n); }

AvahiNamespace::AvahiNamespace(std::string daemonInterface) : daemonInterface_(std::move(daemonInterface)) {
    if (!ns_.ok()) {
        error_ = "network namespace: " + ns_.error();
        return;
    }
    // Checked before anything is started, so a missing tool is reported by name instead of as a
    // daemon that never came up.
    for (const char* tool : {"avahi-daemon", "avahi-publish", "dbus-send", "unshare", "ip"}) {
        if (avahiToolPath(tool).empty()) {
            error_ = std::string(tool) + " is not installed (scripts/deps.sh installs it)";
            return;
        }
    }
    // The first use starts the bus and sets its address in the environment. That has to come
    // before startDaemon(), whose children inherit the environment.
    if (!AvahiBus::shared().error().empty()) {
        error_ = AvahiBus::shared().error();
        return;
    }
    std::vector<std::string> setup = {
        "ip link add " + daemonInterface_ + " type veth peer name avdpeer",
        "ip addr add 10.44.0.1/24 dev " + daemonInterface_,
    };
    for (int n = 2; n <= 9; ++n) setup.push_back("ip addr add " + hostAddress(n) + "/24 dev avdpeer");
    // A veth end has a carrier only while both ends are up, so the daemon's interface needs
    // avdpeer up too.
    setup.push_back("ip link set " + daemonInterface_ + " up");
    setup.push_back("ip link set avdpeer up");
    for (const auto& command : setup) {
        // shell() gives the failure's text, and an empty one means the command worked.
        if (auto failed = shell(command); !failed.empty()) {
            error_ = failed;
            return;
        }
    }
    startDaemon();
}

bool AvahiNamespace::startDaemon() {
    const std::string config = (dir_.path() / "avahi-daemon.conf").string();
    std::ofstream(config) << "[server]\n"
                             "host-name=parlane-discovery\n"
                             "domain-name=local\n"
                             "use-ipv4=yes\n"
                             "use-ipv6=no\n"
                             "allow-interfaces="
                          << daemonInterface_
                          << "\n"
                             "enable-dbus=yes\n"
                             "[wide-area]\n"
                             "enable-wide-area=no\n"
                             "[publish]\n"
                             "publish-hinfo=no\n"
                             "publish-workstation=no\n"
                             "[reflector]\n"
                             "enable-reflector=no\n";
    daemon_.log = (dir_.path() / "avahi-daemon.log").string();
    // unshare gives the daemon a mount namespace of its own (private
    // propagation), where the tmpfs over /run keeps its pid file and socket
    // apart from any other daemon of the machine.
    daemon_.pid = avahiSpawn({avahiToolPath("unshare"), "-m", "--propagation", "private", avahiToolPath("sh"), "-c",
                              "mount -t tmpfs -o size=1m,mode=0755 parlane-avahi /run && exec \"$0\" -f \"$1\" "
                              "--no-drop-root --no-chroot --no-rlimits",
                              avahiToolPath("avahi-daemon"), config},
                             daemon_.log);
    // unshare and the shell each replace themselves by exec, so this pid ends up as avahi-daemon's
    // own and stop() reaches the daemon directly.
    if (daemon_.pid < 0) {
        error_ = "avahi-daemon could not be started";
        return false;
    }
    const std::string ask = avahiToolPath("dbus-send") +
                            " --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.Avahi / "
                            "org.freedesktop.Avahi.Server.GetState 2>/dev/null";
    // Running (state 2) once its own host name is established on avd0.
    const auto running = [&] {
        // Until the daemon answers on the bus, dbus-send has only an error to print, which goes to
        // /dev/null. The text then lacks the state and the question is asked again.
        FILE* p = ::popen(ask.c_str(), "r");
        if (!p) return false;
        std::string out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
        return out.find("int32 2") != std::string::npos;
    };
    // An exit ends the wait with true, just as success does; this flag keeps the two apart.
    bool gone = false;
    const bool up = avahiWaitFor(
        [&] {
            if (avahiExited(daemon_.pid)) {
                gone = true;
                return true;
            }
            return running();
        },
        std::chrono::seconds(20));
    // The child is already reaped and its number may go to another process, so stop() must not
    // signal it. After a mere timeout the pid stays, and the destructor ends the daemon.
    if (gone) daemon_.pid = -1;
    if (!up || gone) {
        error_ = "avahi-daemon did not come up: " + daemonLog();
        return false;
    }
    return true;
}

// Starts all publishers before waiting for the first, so they register side by side. Each then has
// up to twenty seconds. A failure sets error_, so ok() turns false and further calls return at
// once.
bool AvahiNamespace::publish(const std::vector<AvahiPublication>& list) {
    if (!ok()) return false;
    const std::string tool = avahiToolPath("avahi-publish");
    for (const auto& p : list) {
        Child child;
        child.log = (dir_.path() / ("publish-" + std::to_string(publishers_.size()) + ".log")).string();
        std::vector<std::string> argv = {tool};
        argv.insert(argv.end(), p.args.begin(), p.args.end());
        child.pid = avahiSpawn(argv, child.log);
        if (child.pid < 0) {
            error_ = "avahi-publish could not be started";
            return false;
        }
        // The map holds one child for each key, so keys must differ among the publishers that are
        // running.
        publishers_[p.key] = child;
    }
    for (const auto& p : list) {
        Child& child = publishers_[p.key];
        bool gone = false;
        const bool established = avahiWaitFor(
            [&] {
                // The log is read before the exit is checked, and `gone` stays false when the text
                // is found.
                if (avahiReadFile(child.log).find("Established under name") != std::string::npos) return true;
                gone = avahiExited(child.pid);
                return gone;
            },
            std::chrono::seconds(20));
        if (gone) child.pid = -1;
        if (!established || gone) {
            error_ = "publishing " + p.key + " failed: " + avahiReadFile(child.log);
            return false;
        }
    }
    return true;
}

void AvahiNamespace::withdraw(const std::string& key) {
    auto it = publishers_.find(key);
    // An unknown key, or one withdrawn before, does nothing.
    if (it == publishers_.end()) return;
    stop(it->second);
    publishers_.erase(it);
}

std::string AvahiNamespace::daemonLog() const { return avahiReadFile(daemon_.log); }

// Asks with SIGTERM, and after five seconds forces the end with SIGKILL. Either way the child is
// reaped, by avahiExited() or by the blocking waitpid, and the pid set to -1 makes a second call
// harmless.
void AvahiNamespace::stop(Child& child) {
    if (child.pid <= 0) return;
    ::kill(child.pid, SIGTERM);
    if (!avahiWaitFor([&] { return avahiExited(child.pid); }, std::chrono::seconds(5))) {
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
    }
    child.pid = -1;
}

// The publishers go first, while their daemon still runs. The members are destroyed after this
// body, so the folder with the logs and the namespace outlast the processes that use them.
AvahiNamespace::~AvahiNamespace() {
    for (auto& [key, child] : publishers_) stop(child);
    if (daemon_.pid <= 0) return;
    stop(daemon_);
    // The bus frees the daemon's name when it has seen its connection close:
    // until then the next test's daemon could not take the name, and a
    // client would still find an owner. Wait until the bus says it is free.
    const std::string ask = avahiToolPath("dbus-send") +
                            " --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.DBus "
                            "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi "
                            "2>/dev/null";
    // The result is not used: after ten seconds the teardown goes on regardless. If popen fails
    // the bus cannot be asked, so the wait ends there too.
    avahiWaitFor(
        [&] {
            FILE* p = ::popen(ask.c_str(), "r");
            if (!p) return true;
            std::string out;
            char buf[256];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            ::pclose(p);
            return out.find("boolean false") != std::string::npos;
        },
        std::chrono::seconds(10));
}

}  // namespace testsupport
