#pragma once
// A Secret Service of the test's own: a session bus started for it
// (dbus-daemon --fork, its address and pid printed), and on it GNOME Keyring
// (--foreground --unlock --components=secrets, its login password on stdin)
// with a temporary HOME and XDG folders of its own, so the user's keyring is
// never touched. DBUS_SESSION_BUS_ADDRESS names the test's bus in this
// process from the constructor on, before the program's first keyring call;
// nothing else of the process's environment changes. Both daemons are
// ended by pid with the object. A tool that is not installed fails the test
// (ready() false, error() says which).
//
// One bus per test process: libsecret and GLib keep the process's first
// session-bus connection for good (objects libsecret caches hold it), so a
// second bus would never be reached. The tests of one file run in one
// process, so a file's tests share `shared()`, each under names of its own,
// and a test that needs another kind of bus (none, one without a keyring, a
// locked one, one that goes away) lives in a file of its own.
//
// With `Provider::none` the bus has nothing on it that keeps secrets, and
// no service files either: a plain session bus would start GNOME Keyring on
// the first call (D-Bus activation), so that bus runs with a configuration of
// its own. With `Provider::noBus` there is no bus at all: the address names a
// socket nobody listens on.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class SecretService {
public:
    enum class Provider { keyring, none, noBus };
    static constexpr const char* loginPassword = "login-pw-of-this-test";
    static constexpr const char* loginCollection = "/org/freedesktop/secrets/collection/login";

    struct Run {
        int status = -1;  // the exit status; 127 when the program could not be started
        std::string out;
    };

    explicit SecretService(Provider provider = Provider::keyring) {
        runtime_ = dir_.path() / "run";
        for (const char* sub : {"home", "data", "config", "cache"})
            std::filesystem::create_directories(dir_.path() / sub);
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        savedAddress_ = old ? std::optional<std::string>(old) : std::nullopt;
        if (provider == Provider::noBus) {
            address_ = "unix:path=" + (runtime_ / "no-bus").string();
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
            ready_ = true;
            return;
        }
        if (!startBus(provider)) return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        if (provider == Provider::keyring && !startKeyring()) return;
        ready_ = true;
    }

    // The process's bus with GNOME Keyring on it, started at the first call
    // and ended when the process ends.
    static SecretService& shared() {
        static SecretService service;
        return service;
    }

    ~SecretService() {
        if (keyringPid_ > 0) {
            ::kill(keyringPid_, SIGTERM);
            int status = 0;
            ::waitpid(keyringPid_, &status, 0);
        }
        if (busPid_ > 0) {
            ::kill(busPid_, SIGTERM);
            // The bus forked away from us: gone once /proc has it no longer
            // running.
            waitFor([this] { return !secretServiceRunning(busPid_); }, std::chrono::seconds(10));
        }
        if (savedAddress_) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress_->c_str(), 1);
        else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }
    pid_t busPid() const { return busPid_; }
    pid_t keyringPid() const { return keyringPid_; }
    const std::filesystem::path& folder() const { return dir_.path(); }

    // Runs a tool on the test's bus, `input` on its stdin; with `env`, in
    // that environment instead of the process's.
    static Run tool(const std::vector<std::string>& argv, const std::string& input = {},
                    const std::vector<std::string>* env = nullptr) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return {};
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return {};
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        if (env) {
            for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) ::dup2(devnull, 2);
            if (env) ::execvpe(args[0], args.data(), envp.data());
            else ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (pid < 0) {
            ::close(in[1]);
            ::close(out[0]);
            return {};
        }
        std::signal(SIGPIPE, SIG_IGN);
        if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
        Run run;
        char buf[4096];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) run.out.append(buf, std::size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }

    // What `secret-tool lookup service <service> account <account>` prints;
    // none when it finds nothing.
    static std::optional<std::string> lookup(const std::string& service, const std::string& account) {
        const auto r = tool({"secret-tool", "lookup", "service", service, "account", account});
        if (r.status == 127) ADD_FAILURE() << "secret-tool is not installed (libsecret-tools)";
        if (r.status != 0) return std::nullopt;
        return r.out;
    }
    // How many items `secret-tool search --all` finds under the two
    // attributes, locked ones included.
    static int count(const std::string& service, const std::string& account) {
        const auto r = tool({"secret-tool", "search", "--all", "service", service, "account", account});
        if (r.status == 127) ADD_FAILURE() << "secret-tool is not installed (libsecret-tools)";
        int n = 0;
        for (std::size_t at = 0; (at = r.out.find("[/", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // Stores an item as another program would, the secret's bytes as given.
    static bool store(const std::string& service, const std::string& account, const std::string& secret) {
        return tool({"secret-tool", "store", "--label=stored by the test", "service", service, "account", account},
                    secret)
                   .status == 0;
    }
    // Locks the login collection, as the desktop does when the screen locks.
    static bool lockLogin() {
        const auto r = tool({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                             "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                             std::string("array:objpath:") + loginCollection});
        return r.status == 0;
    }

private:
    // Polls the condition until it holds or the time is up; no event loop
    // needed (the shared one ends after the application object).
    template <class Pred>
    static bool waitFor(Pred pred, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= end) return pred();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static bool secretServiceRunning(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }

    // The daemons' environment: the process's, with this object's folders
    // for HOME and the XDG ones, the test's bus, and no display to show an
    // unlock prompt on.
    std::vector<std::string> daemonEnv() const {
        std::vector<std::string> env;
        const std::vector<std::pair<std::string, std::string>> own{
            {"HOME", (dir_.path() / "home").string()},
            {"XDG_DATA_HOME", (dir_.path() / "data").string()},
            {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
            {"XDG_CACHE_HOME", (dir_.path() / "cache").string()},
            {"XDG_RUNTIME_DIR", runtime_.string()},
        };
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "DBUS_SESSION_BUS_ADDRESS") continue;
            bool replaced = false;
            for (const auto& [n, v] : own) replaced = replaced || n == name;
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [n, v] : own) env.push_back(n + "=" + v);
        if (!address_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address_);
        return env;
    }

    bool startBus(Provider provider) {
        std::vector<std::string> argv{"dbus-daemon"};
        if (provider == Provider::keyring) {
            argv.push_back("--session");
        } else {
            const auto config = dir_.path() / "bus.conf";
            std::ofstream(config)
                << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir="
                << runtime_.string()
                << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n";
            argv.push_back("--config-file=" + config.string());
        }
        argv.insert(argv.end(), {"--fork", "--print-address=1", "--print-pid=1"});
        const auto env = daemonEnv();
        const auto r = tool(argv, {}, &env);
        if (r.status == 127) {
            error_ = "dbus-daemon is not installed (dbus)";
            return false;
        }
        const auto newline = r.out.find('\n');
        if (r.status != 0 || newline == std::string::npos) {
            error_ = "dbus-daemon did not start: " + r.out;
            return false;
        }
        address_ = r.out.substr(0, newline);
        busPid_ = static_cast<pid_t>(std::atoi(r.out.c_str() + newline + 1));
        if (busPid_ <= 0) {
            error_ = "dbus-daemon printed no pid: " + r.out;
            return false;
        }
        return true;
    }

    bool startKeyring() {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return false;
        const std::string log = (dir_.path() / "keyring.log").string();
        const auto env = daemonEnv();
        std::vector<char*> envp;
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            char* const argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
                                  const_cast<char*>("--unlock"), const_cast<char*>("--components=secrets"), nullptr};
            ::execvpe(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        if (pid < 0) {
            ::close(in[1]);
            return false;
        }
        keyringPid_ = pid;
        std::signal(SIGPIPE, SIG_IGN);
        (void)!::write(in[1], loginPassword, std::char_traits<char>::length(loginPassword));
        ::close(in[1]);
        // Ready once it owns the Secret Service's name on the test's bus.
        const bool owns = waitFor(
            [this] {
                int status = 0;
                if (::waitpid(keyringPid_, &status, WNOHANG) == keyringPid_) {
                    keyringPid_ = -1;
                    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    return true;
                }
                const auto r = tool({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                     "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                     "string:org.freedesktop.secrets"});
                if (r.status == 127) noDbusSend_ = true;
                return noDbusSend_ || r.out.find("boolean true") != std::string::npos;
            },
            std::chrono::seconds(20));
        if (keyringPid_ < 0) {
            error_ = exitStatus_ == 127 ? "gnome-keyring-daemon is not installed (gnome-keyring)"
                                        : "gnome-keyring-daemon ended at start; see " + log;
            return false;
        }
        if (noDbusSend_) {
            error_ = "dbus-send is not installed (dbus)";
            return false;
        }
        if (!owns) {
            error_ = "gnome-keyring-daemon never took org.freedesktop.secrets; see " + log;
            return false;
        }
        return true;
    }

    TempDir dir_;
    std::filesystem::path runtime_;
    std::optional<std::string> savedAddress_;
    std::string address_, error_;
    pid_t busPid_ = -1, keyringPid_ = -1;
    int exitStatus_ = 0;
    bool noDbusSend_ = false;
    bool ready_ = false;
};

}  // namespace testsupport
