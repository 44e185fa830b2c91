// The show file and its backups under kill -9: the built program saves a show
// over and over (Ctrl+S, pressed through the VNC platform's keyboard) and is
// killed at a random moment of a save or of the backup that follows it. After
// each kill the show file is byte for byte the show before the save or the
// one saved, and every file in the backups folder is a whole copy of a show.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "shell/program/ProgramRun.h"
#include "shell/program/VncKeys.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programtest::Home;
using programtest::Program;
using programtest::VncKeys;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// File events in the show's folder and in its backups folder.
class FolderEvents {
public:
    struct Event {
        bool inBackups = false;
        std::uint32_t mask = 0;
        std::string name;
    };

    FolderEvents(const fs::path& showFolder, const fs::path& backups) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        constexpr std::uint32_t kMask = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE;
        showWatch_ = ::inotify_add_watch(fd_, showFolder.c_str(), kMask);
        backupsWatch_ = ::inotify_add_watch(fd_, backups.c_str(), kMask);
    }
    ~FolderEvents() { ::close(fd_); }
    bool ok() const { return fd_ >= 0 && showWatch_ >= 0 && backupsWatch_ >= 0; }

    // The next event, waiting at most `wait` for one.
    std::optional<Event> next(std::chrono::milliseconds wait) {
        if (pending_.empty()) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
            alignas(inotify_event) char buffer[16384];
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                pending_.push_back({e->wd == backupsWatch_, e->mask, e->len ? std::string(e->name) : std::string()});
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
            if (pending_.empty()) return std::nullopt;
        }
        Event e = pending_.front();
        pending_.erase(pending_.begin());
        return e;
    }
    void drain() {
        while (next(0ms)) {}
    }

private:
    int fd_ = -1;
    int showWatch_ = -1;
    int backupsWatch_ = -1;
    std::vector<Event> pending_;
};

// Where in a save the kill is aimed. The kill lands at a random moment up to
// 1.5 ms after the one it is aimed at, while the program goes on.
enum class KillAt {
    writing,        // the new content's temporary file has just been made
    written,        // it has been written, synced and closed, not yet renamed
    renamed,        // the show file has just been replaced
    backingUp,      // the first save of a launch is done: its backup is being copied
    backupsFolder,  // the backup has just touched its folder
    anyMoment,      // a random moment after the keys were pressed
};
constexpr int kKillKinds = 6;

const char* nameOf(KillAt at) {
    switch (at) {
        case KillAt::writing:
            return "writing";
        case KillAt::written:
            return "written";
        case KillAt::renamed:
            return "renamed";
        case KillAt::backingUp:
            return "backing up";
        case KillAt::backupsFolder:
            return "backups folder";
        case KillAt::anyMoment:
            return "any moment";
    }
    return "?";
}

bool isShowTemporary(const std::string& name) { return name.rfind(".Show.parlane.", 0) == 0; }

bool aimedAt(KillAt at, const FolderEvents::Event& e) {
    switch (at) {
        case KillAt::writing:
            return !e.inBackups && (e.mask & IN_CREATE) && isShowTemporary(e.name);
        case KillAt::written:
            return !e.inBackups && (e.mask & IN_CLOSE_WRITE) && isShowTemporary(e.name);
        case KillAt::renamed:
        case KillAt::backingUp:
            return !e.inBackups && (e.mask & IN_MOVED_TO) && e.name == "Show.parlane";
        case KillAt::backupsFolder:
            return e.inBackups;
        case KillAt::anyMoment:
            return false;
    }
    return false;
}

// A show of twenty cues whose OSC destination carries an interface
// pin: the program's save drops the pin, so the saved file differs from the
// one it opened.
ParlaneDocument showOfRound(int round) {
    ParlaneDocument show;
    show.settings.backupKeep = 3;
    show.settings.oscDestinations.push_back({"desk", "127.0.0.1", 9000, "eth0"});
    for (int i = 0; i < 20; ++i) {
        CueEntry entry;
        entry.name = "round " + std::to_string(round) + " cue " + std::to_string(i);
        entry.notes = "kept whole through every kill, line " + std::to_string(i);
        show.entries.push_back(entry);
    }
    return show;
}

}  // namespace

TEST(ProgramKillSaves, AShowSavedAThousandTimesAndKilledAtRandomIsAlwaysItsOldOrNewFileAndItsBackupsAreWhole) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    const auto seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    Home home;
    const fs::path showPath = home.path / "Show.parlane";
    const fs::path backups = home.path / "Show backups";
    home.prepare(showOfRound(0), MachineConfig());
    fs::create_directories(backups);
    FolderEvents events(home.path, backups);
    ASSERT_TRUE(events.ok());

    std::set<std::string> shows;  // every content the show file has had
    constexpr int kSaves = 1000;
    int saves = 0;
    for (int round = 0; saves < kSaves; ++round) {
        const auto at = static_cast<KillAt>(round % kKillKinds);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed at " + nameOf(at));
        ParlaneDocument show = showOfRound(round);
        ASSERT_FALSE(DocStore::save(show, showPath));
        const std::string before = bytesOf(showPath);
        for (auto& destination : show.settings.oscDestinations) destination.interface.reset();
        const std::string saved = DocStore::encode(show).text;
        ASSERT_NE(before, saved);
        shows.insert(before);
        shows.insert(saved);
        events.drain();

        // The backup is copied once per launch, after its first save. Few
        // launches with many saves between them keep the test short.
        const bool backupRound = at == KillAt::backingUp || at == KillAt::backupsFolder;
        const int planned = backupRound ? 1 : std::min(between(80, 170), std::max(kSaves - saves, 1));

        const int port = VncKeys::freePort();
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", QString::fromStdString("vnc:size=1024x768:port=" + std::to_string(port)));
        Program parlane(home.path, env);
        VncKeys keys;
        ASSERT_TRUE(keys.connect(port)) << parlane.stderrText();

        auto kill = [&] {
            // Lands a random moment after the one aimed at.
            std::this_thread::sleep_for(std::chrono::microseconds(between(0, 1500)));
            ::kill(static_cast<pid_t>(parlane.pid()), SIGKILL);
        };
        int done = 0;
        bool killed = false;
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        while (!killed) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "saves done: " << done << "\n"
                                                                << parlane.stderrText();
            ASSERT_TRUE(keys.chord({VncKeys::control, VncKeys::keyS}));
            const bool last = done + 1 >= planned;
            if (last && at == KillAt::anyMoment) {
                kill();
                break;
            }
            // Until the window has come up and taken the keys, they are
            // pressed again.
            const auto pressedAt = std::chrono::steady_clock::now();
            for (;;) {
                if (done == 0 && std::chrono::steady_clock::now() - pressedAt > 250ms) break;
                if (std::chrono::steady_clock::now() > giveUp) break;
                auto e = events.next(50ms);
                if (!e) continue;
                if (last && aimedAt(at, *e)) {
                    kill();
                    killed = true;
                    break;
                }
                if (!e->inBackups && (e->mask & IN_MOVED_TO) && e->name == "Show.parlane") {
                    ++done;
                    break;
                }
            }
        }
        ASSERT_TRUE(parlane.ended());
        keys.close();
        saves += done;

        const std::string after = bytesOf(showPath);
        // A save that has replaced the file is never undone.
        const bool replaced = done > 0 || (killed && (at == KillAt::renamed || at == KillAt::backingUp));
        if (replaced) {
            EXPECT_EQ(after, saved) << "show file of " << after.size() << " bytes";
        } else {
            EXPECT_TRUE(after == before || after == saved) << "show file of " << after.size() << " bytes";
        }
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(backups, ec)) {
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
            EXPECT_TRUE(shows.count(bytesOf(entry.path())) == 1)
                << entry.path().filename() << " is not a whole show: " << fs::file_size(entry.path(), ec) << " bytes";
        }
        ASSERT_FALSE(ec) << ec.message();
        if (HasFailure()) break;
    }
}
