#include "shell/ShellTestSupport.h"

#include "engine/FoldedRows.h"

#include "platform/SingleInstance.h"
#include "shell/BuildInfo.h"
#include "shell/SecondLaunch.h"
#include "ui/plate/AppIcon.h"

#include <nlohmann/json.hpp>

#include <QMainWindow>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using shelltest::AlertSeen;
using shelltest::answerNextAlert;
namespace fs = std::filesystem;

namespace {

CueEntry cueSendingTo(const std::string& dest) {
    CueEntry e;
    e.actions.push_back(action::OscSend{.dest = dest, .address = "/go", .args = {}});
    return e;
}

// A UDP socket on 127.0.0.1 (or any address) at `port`, with the reuse
// options another program might set to share a port.
int foreignSocket(int port, bool anyAddress, bool reuse) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    if (reuse) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

bool receivesDatagram(int fd, int port) {
    int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(out, "x", 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::close(out);
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[8];
    return ::recv(fd, buf, sizeof buf, 0) == 1;
}

struct Launch : shelltest::Home {};

} // namespace

TEST_F(Launch, AShowThatStartsEnabledLaunchesInOrderAndSaysWhatWentWrong) {
    // A machine record that cannot be read, and a show that starts ENABLED
    // and names two destinations it does not define.
    defaults.setValue("Parlane.machineConfig", "not a record");
    ParlaneDocument d;
    d.settings.startEnabled = true;
    d.settings.debounceMs = 250;
    d.disabledGroups = std::vector<std::string>{"Band"};
    d.entries = {cueSendingTo("desk"), cueSendingTo("amp")};
    lastDocument(d);

    auto app = makeApp();
    ASSERT_TRUE(MachineConfig::loadFailed);
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(app->launched);

    // The "up" line waits for the OSC input to have settled, on a later
    // turn of the loop; what the launch found is said at once.
    const std::string up =
        "Parlane " + BuildInfo::shortVersion() + " (build " + BuildInfo::buildNumber() + ") up. 2 cue entries. ENABLED.";
    auto lines = logLines(*app);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), up) == lines.end());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        lines = logLines(*app);
        return std::find(lines.begin(), lines.end(), up) != lines.end();
    }));
    auto from = std::find(lines.begin(), lines.end(), "start-enabled per document");
    ASSERT_NE(from, lines.end()) << testing::PrintToString(lines);
    const std::vector<std::string> found = {
        "start-enabled per document",
        "FAULT  — — this machine's saved permissions could not be read and have been reset to nothing — no "
        "interface or MIDI port is enabled until you switch them on again (Settings)",
        "system — — this show declares no devices yet — add them in Settings → Aliases (they live in the "
        ".parlane file, not on this machine)",
        "FAULT  — — no alias named 'amp' — 1 cue message(s) target it (Settings → define it, or rename an "
        "existing alias to match)",
        "FAULT  — — no alias named 'desk' — 1 cue message(s) target it (Settings → define it, or rename an "
        "existing alias to match)",
    };
    ASSERT_GE(lines.end() - from, static_cast<std::ptrdiff_t>(found.size()));
    EXPECT_EQ(std::vector<std::string>(from, from + static_cast<std::ptrdiff_t>(found.size())), found);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), up), 1);

    // The gate starts open without the switch: no ENABLED row, the DMX
    // sender's gate left alone (it starts open), the beacon told at once.
    EXPECT_TRUE(app->enabled);
    EXPECT_TRUE(app->gateOpen());
    EXPECT_TRUE(app->dmxTx.gate());
    EXPECT_EQ(app->beacon.pokes(), 1);
    EXPECT_TRUE(app->beacon.fields().enabled);
    EXPECT_EQ(app->beacon.fields().doc, "Show.parlane");
    EXPECT_EQ(app->beacon.config(), (HealthBeacon::Config{true, 57131, std::nullopt, false}));
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "system — — ENABLED") == lines.end());

    EXPECT_EQ(app->router.entries, app->doc.entries);
    EXPECT_EQ(app->router.debounceDefaultMs, 250);
    EXPECT_EQ(app->router.disabledGroups.count("Band"), 1u);

    // A show with cues opens on the Monitor, in a window on screen.
    EXPECT_EQ(app->selectedTab, 0);
    ASSERT_TRUE(app->window);
    EXPECT_TRUE(app->window->isVisible());
    EXPECT_EQ(app->window->windowTitle(), "Parlane — Show.parlane");
    EXPECT_EQ(app->window->centralWidget()->size(), QSize(1040, 660));
    EXPECT_GE(app->window->minimumWidth(), 820);
    EXPECT_GE(app->window->minimumHeight(), 440);
    EXPECT_TRUE(app->showWindowOnSetup);
    EXPECT_TRUE(app->activateOnSetup);

    // An unreadable record is not saved over at launch.
    EXPECT_EQ(defaults.value("Parlane.machineConfig"), nlohmann::json("not a record"));
    EXPECT_GE(app->instanceLockFD, 0);
    EXPECT_TRUE(app->fullPriorityActivity);
    EXPECT_EQ(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
}

TEST_F(Launch, AnEmptyShowStartsOnSettingsAndAMenuBarStartWithoutAMenuBarItemShowsTheWindow) {
    MachineConfig m;
    m.startInMenuBar = true;
    saveMachine(m);
    auto app = makeApp();
    app->applicationDidFinishLaunching();

    EXPECT_EQ(app->selectedTab, 2);
    ASSERT_TRUE(app->window);
    // No menu-bar item to come back from: a hidden window would leave a
    // listening program nobody can reach.
    ASSERT_FALSE(app->menuBarItemAvailable());
    EXPECT_TRUE(app->window->isVisible());
    app->window->hide();  // as closing it does
    EXPECT_TRUE(testsupport::waitUntil([&] {
        auto lines = logLines(*app);
        return std::find(lines.begin(), lines.end(),
                         "Parlane " + BuildInfo::shortVersion() + " (build " + BuildInfo::buildNumber() +
                             ") up. 0 cue entries. DISABLED.") != lines.end();
    }));

    // A later copy asks for the window, as starting the program again does.
    std::atomic<int> found{-1};
    std::thread later([&] { found = platform::SingleInstance(app->instanceSocketPath).anotherIsRunning(2000); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return found >= 0 && app->window->isVisible(); }));
    later.join();
    EXPECT_EQ(found, 1);
}

// The "up" line says the show's inputs are listening: it comes after the OSC
// input has said it listens, or after it said it cannot, never before.
TEST_F(Launch, TheUpLineComesOnceTheOSCInputListensOrHasSaidWhyNot) {
    saveLoopbackMachine();
    const int port = testsupport::freeUdpPort();
    struct Case {
        const char* what;
        bool portTaken;
        std::string said;
    };
    const Case cases[] = {
        {"listening", false, "OSC-in listening on udp/" + std::to_string(port) + " (lo)"},
        {"port taken", true,
         "FAULT  — — cannot bind OSC-in " + std::to_string(port) + " on lo — retrying every 10 s"},
    };
    for (const auto& c : cases) {
        // Another program on the port, without the options that would let
        // the program's socket share it.
        const int holder = c.portTaken ? foreignSocket(port, false, false) : -1;
        ParlaneDocument d;
        d.settings.oscInEnabled = true;
        d.settings.oscInPort = static_cast<std::uint16_t>(port);
        d.settings.oscInTCP = false;
        auto app = launchWith(d);
        const std::string up = "Parlane " + BuildInfo::shortVersion() + " (build " + BuildInfo::buildNumber() +
                               ") up. 0 cue entries. DISABLED.";
        std::vector<std::string> lines;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            lines = logLines(*app);
            return std::find(lines.begin(), lines.end(), up) != lines.end();
        })) << c.what;
        const auto said = std::find(lines.begin(), lines.end(), c.said);
        ASSERT_NE(said, lines.end()) << c.what << testing::PrintToString(lines);
        EXPECT_LT(said, std::find(lines.begin(), lines.end(), up)) << c.what;
        app.reset();
        if (holder >= 0) ::close(holder);
        // The next launch begins a log of its own.
        std::filesystem::remove_all(home.stateDir());
    }
}

TEST(LaunchRules, OpensOnSettingsOnlyForAnEmptyShowWithNothingOnItsWay) {
    const std::optional<fs::path> none;
    const std::optional<fs::path> file = fs::path("/shows/a.parlane");
    EXPECT_TRUE(AppDelegate::launchesIntoSetup(0, none, none));
    EXPECT_FALSE(AppDelegate::launchesIntoSetup(1, none, none));
    EXPECT_FALSE(AppDelegate::launchesIntoSetup(0, file, none));
    EXPECT_FALSE(AppDelegate::launchesIntoSetup(0, none, file));
    EXPECT_EQ(AppDelegate::upLine("", "", 1, false), "Parlane ? (build ?) up. 1 cue entries. DISABLED.");
    EXPECT_EQ(AppDelegate::upLine("2.0", "41", 3, true), "Parlane 2.0 (build 41) up. 3 cue entries. ENABLED.");
}

// Starting the program again while it runs, as an operator reaches for it
// in the desktop's application list: the new launch asks the running copy
// through its socket, says so on its terminal and quits at once, with no
// alert to wait at; the running copy comes forward and says so in its
// Monitor.
TEST_F(Launch, ASecondLaunchBringsTheFirstForwardSaysSoAndQuitsWithoutAnAlert) {
    MachineConfig m;
    m.startInMenuBar = true;
    saveMachine(m);
    auto first = makeApp();
    first->applicationDidFinishLaunching();
    first->window->hide();  // as closing it does
    const auto rowsBefore = first->rows.size();

    auto second = makeApp();
    AlertSeen seen;
    answerNextAlert("OK", &seen);
    testing::internal::CaptureStderr();
    second->applicationDidFinishLaunching();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(seen.shown) << "an alert: " << seen.text;
    // The first copy answers inside this launch, in this one process: what
    // its platform says goes to the same stream first.
    EXPECT_TRUE(said.ends_with("Parlane is already running\n"
                               "Its window has been brought forward; this launch quits, so that no cue is translated "
                               "twice.\n"))
        << said;
    // Quit before anything else: no lock tried, no window, no log.
    EXPECT_TRUE(second->terminating);
    EXPECT_FALSE(second->launched);
    EXPECT_EQ(second->instanceLockFD, -1);
    EXPECT_FALSE(second->window);
    EXPECT_FALSE(second->ifaceCheckTimer);
    EXPECT_TRUE(testsupport::waitUntil([&] { return first->window->isVisible(); }, std::chrono::seconds(20)));
    // Other rows of the first launch (its beacon's) may come in around it.
    const std::string forward = "Parlane was started again \u2014 this window was brought forward; the new launch quit";
    std::vector<std::size_t> at;
    const auto find = [&] {
        at.clear();
        for (auto i = rowsBefore; i < first->rows.size(); ++i)
            if (first->rows[i].message == forward) at.push_back(i);
        return !at.empty();
    };
    EXPECT_TRUE(testsupport::waitUntil(find));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(first->rows[at[0]].source, "\u2014");
    EXPECT_EQ(first->rows[at[0]].proto, "system");
    // The program's own icon is the windows'.
    EXPECT_FALSE(first->window->windowIcon().isNull());
    EXPECT_EQ(static_cast<std::size_t>(first->window->windowIcon().availableSizes().size()), AppIcon::sizes().size());
}

// The operator minimized the window and starts the program again to get it
// back: it comes back un-minimized, and both copies say so only because it
// did.
TEST_F(Launch, ASecondLaunchBringsAMinimizedWindowBack) {
    auto first = makeApp();
    first->applicationDidFinishLaunching();
    ASSERT_TRUE(first->window->isVisible());
    first->window->showMinimized();
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->window->isMinimized(); }));

    auto second = makeApp();
    testing::internal::CaptureStderr();
    second->applicationDidFinishLaunching();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(second->terminating);
    EXPECT_FALSE(first->window->isMinimized());
    EXPECT_TRUE(first->window->isVisible());
    // The first copy answers inside this launch, in this one process: what
    // its platform says goes to the same stream first.
    EXPECT_TRUE(said.ends_with("Parlane is already running\n"
                               "Its window has been brought forward; this launch quits, so that no cue is translated "
                               "twice.\n"))
        << said;
    EXPECT_EQ(first->rows.back().message,
              "Parlane was started again \u2014 this window was brought forward; the new launch quit");
}

// What each copy says of the window, from what became of it; a running
// copy that answers nothing (an older one) is not said to have done more
// than it was asked.
TEST(SecondLaunchWords, EachCopySaysOnlyWhatBecameOfTheWindow) {
    struct Case {
        bool exists, visible, minimized;
        const char* why;  // empty: brought forward
    };
    for (const auto& c : {Case{true, true, false, ""}, Case{false, false, false, "it is not built yet"},
                          Case{true, true, true, "it stayed minimized"},
                          Case{true, false, false, "it did not come on screen"}}) {
        SCOPED_TRACE(c.why);
        const auto f = SecondLaunch::forward(c.exists, c.visible, c.minimized);
        EXPECT_EQ(f.brought, std::string(c.why).empty());
        EXPECT_EQ(f.why, c.why);
        const auto read = SecondLaunch::readAnswer(SecondLaunch::answerLine(f));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->brought, f.brought);
        EXPECT_EQ(read->why, f.why);
        if (f.brought) {
            EXPECT_EQ(SecondLaunch::runningRow(f),
                      "Parlane was started again \u2014 this window was brought forward; the new launch quit");
            EXPECT_EQ(SecondLaunch::laterLaunchWords(read),
                      "Its window has been brought forward; this launch quits, so that no cue is translated twice.");
        } else {
            EXPECT_EQ(SecondLaunch::runningRow(f), "Parlane was started again \u2014 this window could not be "
                                                   "brought forward (" + f.why + "); the new launch quit");
            EXPECT_EQ(SecondLaunch::laterLaunchWords(read), "Its window could not be brought forward (" + f.why +
                                                                "); this launch quits, so that no cue is translated "
                                                                "twice.");
        }
    }
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("ok"),
                                                   std::optional<std::string>("not raised: ")}) {
        EXPECT_FALSE(SecondLaunch::readAnswer(none));
    }
    EXPECT_EQ(SecondLaunch::laterLaunchWords(std::nullopt),
              "It was asked to bring its window forward; this launch quits, so that no cue is translated twice.");
    // Another process's words reach this terminal escaped as the session log
    // escapes outside text: no control, separator or ill-formed byte raw (a
    // lone 0x9B, as U+009B, starts a terminal's escape sequence).
    struct Said { std::string answered, why; };
    for (const auto& c : {Said{"it\x1b[2J was\x07 gone", "it\\x1B[2J was\\x07 gone"},
                          Said{"a\u009B2J b\u0085c\u0080\u009F", "a\\u009B2J b\\u0085c\\u0080\\u009F"},
                          Said{"line\u2028para\u2029end", "line\\u2028para\\u2029end"},
                          Said{"lone\x9B" "2J and\xFF", "lone\uFFFD2J and\uFFFD"},
                          Said{std::string(300, 'w'), std::string(200, 'w') + "\u2026"}}) {
        const auto read = SecondLaunch::readAnswer("not raised: " + c.answered);
        ASSERT_TRUE(read) << c.why;
        EXPECT_EQ(read->why, c.why);
        EXPECT_EQ(SecondLaunch::laterLaunchWords(read), "Its window could not be brought forward (" + c.why +
                                                            "); this launch quits, so that no cue is translated twice.");
    }
}

// Anything of this user's may ask on the instance socket again and again (a
// launcher that repeats itself, a script): the running copy's Monitor gets
// the rows folded with their count, as other repeated rows are, not a row a
// request.
TEST_F(Launch, ABurstOfRequestsToComeForwardIsFoldedWithItsCount) {
    auto first = makeApp();
    first->applicationDidFinishLaunching();
    ASSERT_TRUE(first->launched);
    const std::string said = "Parlane was started again \u2014 this window was brought forward; the new launch quit";
    const auto rowsSaid = [&] {
        std::vector<std::string> out;
        for (const auto& r : first->rows)
            if (r.message.starts_with(said)) out.push_back(r.message);
        return out;
    };

    const int requests = 500;
    std::atomic<int> answered{0};
    const auto began = platform::monoNow();
    std::thread later([&] {
        for (int i = 0; i < requests; ++i) {
            platform::SingleInstance copy(first->instanceSocketPath);
            if (copy.anotherIsRunning(int(testsupport::patience.count())) && copy.answer() == "raised") ++answered;
        }
    });
    const bool all = testsupport::waitUntil([&] { return answered == requests; }, 10 * testsupport::patience);
    later.join();
    ASSERT_TRUE(all) << answered;
    const double took = platform::seconds(platform::monoNow() - began);
    // The rows held back come out with their count once their window has passed.
    long long counted = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        counted = 0;
        for (const auto& m : rowsSaid()) counted += foldedrows::standsFor(m);
        return counted == requests;
    })) << counted;
    // At most a row as each window opens and one with the count as it
    // closes, however long the requests took.
    const auto rows = rowsSaid();
    EXPECT_LE(double(rows.size()), 2 * (took / LogThrottle::window + 1)) << took << " s";
    EXPECT_EQ(rows.front(), said);
}

namespace {

// A Unix socket listening at `path`, accepting nobody until asked.
int listenerAt(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ::unlink(path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << path;
    EXPECT_EQ(::listen(fd, 8), 0);
    return fd;
}

bool someoneConnected(int listener) {
    int c = ::accept(listener, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
}

} // namespace

// Without a session runtime folder, the instance socket was a name in the
// shared temporary folder, where any other user could listen first: every
// launch then quit, saying its window had been brought forward. A socket
// there, or in a folder that is not this user's alone, is never taken for a
// running copy; the launch goes on.
TEST_F(Launch, ASocketAnotherUserCouldHaveMadeNeverTurnsALaunchAway) {
    testsupport::TempDir tmp;
    testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    testsupport::ScopedEnv ownTmp("TMPDIR", tmp.path().string());
    const std::string socket = platform::SingleInstance::defaultSocketPath();
    const uid_t otherUser = 4242;  // as root, the test makes files that are another user's

    // Launches with another user listening at `at`; the launch goes on, and
    // nothing of this program's even asked there.
    const auto launchesPast = [&](const std::string& at) {
        const int listener = listenerAt(at);
        EXPECT_EQ(::chown(at.c_str(), otherUser, otherUser), 0);
        auto app = makeApp();
        app->instanceSocketPath = socket;
        testing::internal::CaptureStderr();
        app->applicationDidFinishLaunching();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(app->launched);
        EXPECT_FALSE(app->terminating);
        EXPECT_EQ(said.find("Parlane is already running"), std::string::npos) << said;
        EXPECT_FALSE(someoneConnected(listener));
        ::close(listener);
        ::unlink(at.c_str());
        return app;
    };

    {
        SCOPED_TRACE("a name in the shared temporary folder");
        auto app = launchesPast("/tmp/org.parlane.Parlane." + std::to_string(::getuid()) + ".sock");
        // The copy listens in a folder of this user's alone, where a later
        // copy finds it.
        EXPECT_TRUE(platform::SingleInstance(socket).anotherIsRunning(int(testsupport::patience.count())));
    }
    // That folder is in the temporary folder, and this test's own.
    const fs::path folder = fs::path(socket).parent_path();
    ASSERT_EQ(folder.parent_path(), tmp.path());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"the folder made first by another user",
         [&] { EXPECT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0); }},
        {"the folder open to everyone", [&] { fs::permissions(folder, fs::perms::all); }},
        {"the folder's name a link to another user's folder",
         [&] {
             const fs::path theirs = tmp.path() / "theirs";
             fs::create_directories(theirs);
             EXPECT_EQ(::chown(theirs.c_str(), otherUser, otherUser), 0);
             fs::remove(folder);
             fs::create_directory_symlink(theirs, folder);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directory(folder, tmp.path());
        c.spoil();
        launchesPast(socket);
    }
}

TEST_F(Launch, ALockHeldBySomeoneElseIsNeverTaken) {
    struct Holder {
        const char* what;
        bool anyAddress;
        bool reuse;
    };
    for (const auto& h : {Holder{"loopback, sharing options", false, true}, Holder{"any address", true, true},
                          Holder{"loopback, plain", false, false}}) {
        SCOPED_TRACE(h.what);
        int port = testsupport::freeUdpPort();
        int holder = foreignSocket(port, h.anyAddress, h.reuse);
        auto app = makeApp(port);
        EXPECT_FALSE(app->acquireInstanceLock());
        EXPECT_EQ(app->instanceLockFD, -1);
        EXPECT_TRUE(receivesDatagram(holder, port));  // still the holder's
        ::close(holder);
        EXPECT_TRUE(app->acquireInstanceLock());
        // And once held, a second copy cannot share it either.
        auto other = makeApp(port);
        EXPECT_FALSE(other->acquireInstanceLock());
    }
}

TEST_F(Launch, ACopyThatCannotTakeTheLockIsRefusedWithTheLockText) {
    int port = testsupport::freeUdpPort();
    int holder = foreignSocket(port, false, true);
    auto app = makeApp(port);
    AlertSeen seen;
    answerNextAlert("OK", &seen);
    app->applicationDidFinishLaunching();
    EXPECT_EQ(seen.text, "Parlane is already running");
    EXPECT_EQ(seen.informative,
              "Another copy of Parlane holds the instance lock. Two copies would translate every cue twice — quit the "
              "other copy first.");
    EXPECT_TRUE(app->terminating);
    EXPECT_FALSE(app->launched);
    EXPECT_FALSE(app->window);
    EXPECT_FALSE(app->currentLogURL);  // quit before the log was opened
    EXPECT_TRUE(receivesDatagram(holder, port));
    ::close(holder);
}

TEST_F(Launch, AliasesTheShowDefinesAreNotReported) {
    auto app = makeApp();
    app->doc.settings.oscDestinations.push_back(OSCDestination{.name = "desk"});
    app->doc.entries = {cueSendingTo("desk"), cueSendingTo("amp"), cueSendingTo("amp")};
    app->reportDanglingAliases();
    EXPECT_TRUE(messages(*app, "system").empty());
    EXPECT_EQ(messages(*app, "FAULT"),
              (std::vector<std::string>{"no alias named 'amp' — 2 cue message(s) target it (Settings → define it, or "
                                        "rename an existing alias to match)"}));
}
