// Start-up: everything that needs the event loop, the show or a window,
// once, in a fixed order. Each step relies on the ones before it: the log is
// open before the document is read, the document is in before the MIDI
// output is named and the window is built, and the router gets the cue
// table only once everything that feeds it is wired.
#include "shell/AppDelegate.h"

#include "devices/show/HeloPasswords.h"
#include "platform/Dispatch.h"
#include "platform/SingleInstance.h"
#include "shell/BuildInfo.h"
#include "shell/SecondLaunch.h"
#include "ui/plate/AppIcon.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const kAlreadyRunning = "Parlane is already running";

// A copy refused at launch may have been started from a terminal or a
// service manager, where nobody sees the alert: it says the same there.
void tellStderr(const std::string& message, const std::string& informative) {
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), informative.c_str());
    std::fflush(stderr);
}

} // namespace

void AppDelegate::applicationDidFinishLaunching() {
    if (launched || terminating) return;  // once, and not after a quit already under way
    // Closing the main window hides it; the program keeps listening.
    QApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    baseLoopLevel = QThread::currentThread()->loopLevel();

    // 1. Second copy.
    if (anotherInstanceIsRunning()) {
        terminate();
        return;
    }

    // 2. Machine record. An unreadable record is not saved over here.
    if (machine.decideVirtualNetworks(MachineConfig::loadFailed)) machine.save();

    // 3. ZeroTier network names.
    refreshZeroTierNames();

    // 4. The two ticks. They do nothing until this sequence has finished.
    startTicks();

    // 5. Appearance: the plate mode's palette and the built-in fonts.
    const auto fontProblem = Plate::applyAppearance(defaults());
    // The program's own icon on every window it opens.
    QApplication::setWindowIcon(AppIcon::icon());

    // 6. Instance lock.
    if (!acquireInstanceLock()) {
        const std::string informative =
            "Another copy of Parlane holds the instance lock. Two copies would translate every cue twice — quit "
            "the other copy first.";
        refuseLaunch(informative);
        terminate();
        return;
    }
    // From now on a later copy finds this one and asks for its window. Should
    // the socket refuse, the lock still turns a later copy away.
    if (instance) {
        instance->listen([this, alive = lifetime()]() -> std::string {
            if (alive.expired()) return {};
            // Said as it came out: the request may come before the window
            // is built (an alert of the launch runs the event loop).
            showWindow();
            const auto f = SecondLaunch::forward(window.data() != nullptr, window && window->isVisible(),
                                                 window && window->isMinimized());
            // Folded as other repeated rows are: a burst of requests on the
            // socket makes a row with its count, not a row each.
            const std::string row = SecondLaunch::runningRow(f);
            const auto shown = logThrottle.decide("launch/" + row, platform::monoNow(), false,
                                                  LogThrottle::row("\u2014", "system", row));
            if (shown.show) addRow("\u2014", "system", row + LogThrottle::note(shown.stands));
            return SecondLaunch::answerLine(f);
        });
    }

    // 7.
    setupMenu();
    setupLog();
    loadLastDocument();

    // 8. MIDI output, named once by the show just loaded.
    midiOut = std::make_unique<MIDIOut>(doc.settings.midiOutName);
    if (auto fault = midiOut->setupFault()) addRow("—", "FAULT", *fault);

    // 9. Window; hidden when this machine starts in the menu bar, but only
    // where there is a menu-bar item to bring it back from: a running,
    // listening program with nothing on screen could not be reached.
    showWindowOnSetup = !machine.startInMenuBar.value_or(false) || !menuBarItemAvailable();
    setupWindow();

    // 10. An empty show with nothing on its way opens where setting up starts.
    if (launchesIntoSetup(doc.entries.size(), docURL, documentRetryURL)) showSettings("network");

    // 11.
    syncLoginItem(false);
    setupStatusItem();
    setupMIDI();
    wireDMXReceiver();
    startCameraDiscovery();
    applySettings();
    holdFullPriority();

    // 12.
    startMainThreadWatch();

    // 13. Router.
    pushCueTable();

    // 14. Start enabled: the gate itself, without the switch's row, the
    // current-state pass or the DMX sender's gate.
    if (doc.settings.startEnabled) {
        enabled = true;
        setGate(true);
        beacon.update(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
        log("start-enabled per document");
    }

    // 15. "Up" means a cue sent now is heard: the line waits for the OSC
    // input the settings just turned on to listen, or to have said why it
    // cannot, which its binding does on a later turn. Nothing here waits
    // for it; the rows below come first. MIDI input is connected above;
    // DMX desks send their levels again and again.
    whenOSCInSettled([this, alive = lifetime()] {
        if (alive.expired()) return;
        log(upLine(BuildInfo::shortVersion(), BuildInfo::buildNumber(), doc.entries.size(), enabled));
    });

    // 16, 17. What went wrong before anyone could see it.
    reportLogState();
    if (fontProblem) addRow("—", "system", *fontProblem);
    // Where HELO passwords live when no keyring answers, said once whenever
    // the store is first used (the settings window, or a HELO signing in on
    // its own queue).
    HeloPasswords::sayNotices([this, alive = lifetime()](const std::string& text) {
        platform::DispatchQueue::main()->async([this, alive, text] {
            if (!alive.expired()) addRow("—", "system", text);
        });
    });
    if (MachineConfig::loadFailed) {
        addRow("—", "FAULT",
               "this machine's saved permissions could not be read and have been reset to nothing — no interface or "
               "MIDI port is enabled until you switch them on again (Settings)");
    }

    // 18.
    refreshHeader();
    reloadCues();
    refreshSettingsUI();
    reportDanglingAliases();
    launched = true;

    // 19. A document problem found before the window existed.
    if (launchLoadError) {
        addRow("—", "FAULT", launchLoadError->message);
        houseSheet("document problem", launchLoadError->message, launchLoadError->note, std::nullopt, {});
    }
}

bool AppDelegate::anotherInstanceIsRunning() {
    instance = std::make_unique<platform::SingleInstance>(instanceSocketPath);
    // The probe also asks the other copy to bring its window forward.
    if (!instance->anotherIsRunning()) return false;
    // Starting the program again is how an operator reaches for its window
    // (from the desktop's application list): the running copy comes forward
    // and says so in its Monitor. No alert here: there is nothing to answer,
    // and a copy waiting at one would hold nothing but the operator's time.
    // What it says is what the running copy answered it did.
    tellStderr(kAlreadyRunning, SecondLaunch::laterLaunchWords(SecondLaunch::readAnswer(instance->answer())));
    return true;
}

void AppDelegate::refuseLaunch(const std::string& informative) {
    tellStderr(kAlreadyRunning, informative);
    if (!noDisplay) runAlert(kAlreadyRunning, informative, {"OK"}, false);
}

bool AppDelegate::acquireInstanceLock() {
    if (instanceLockFD >= 0) return true;
    // Close-on-exec: a program started from here (a file viewer) must not
    // keep holding the lock after this copy has ended.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // No address-reuse option: with one, a second socket could share the
    // port and the lock would hold nothing.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(instanceLockPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return false;
    }
    instanceLockFD = fd;  // kept open, never read, until the process ends
    return true;
}

bool AppDelegate::launchesIntoSetup(std::size_t cues, const std::optional<std::filesystem::path>& file,
                                    const std::optional<std::filesystem::path>& waitingFor) {
    return cues == 0 && !file && !waitingFor;
}

void AppDelegate::holdFullPriority() {
    if (fullPriorityActivity) return;
    // Linux has no process activity to take; what keeps cues on time here is
    // waking on time, so the main thread's timer slack goes down to 1 ns.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    fullPriorityActivity = true;
}

void AppDelegate::reportDanglingAliases() {
    auto known = knownAliasNames();
    if (known.empty()) {
        addRow("—", "system",
               "this show declares no devices yet — add them in Settings → Aliases (they live in the .parlane file, "
               "not on this machine)");
    }
    // The map is in ascending name order.
    for (const auto& [name, count] : doc.danglingAliasNames(known)) {
        addRow("—", "FAULT",
               "no alias named '" + name + "' — " + std::to_string(count) +
                   " cue message(s) target it (Settings → define it, or rename an existing alias to match)");
    }
}

std::string AppDelegate::upLine(const std::string& version, const std::string& build, std::size_t cues,
                                bool enabled) {
    auto orUnknown = [](const std::string& v) { return v.empty() ? std::string("?") : v; };
    return "Parlane " + orUnknown(version) + " (build " + orUnknown(build) + ") up. " + std::to_string(cues) +
           " cue entries. " + (enabled ? "ENABLED" : "DISABLED") + ".";
}

int AppDelegate::runAlert(const std::string& message, const std::string& informative,
                          const std::vector<std::string>& buttons, bool critical) {
    QMessageBox box;
    box.setWindowTitle("Parlane");
    box.setIcon(critical ? QMessageBox::Critical : QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message));
    if (!informative.empty()) box.setInformativeText(QString::fromStdString(informative));
    std::vector<QPushButton*> made;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The first button is the default and what Escape presses.
        auto role = (i == 0 && buttons.size() > 1) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        made.push_back(box.addButton(QString::fromStdString(buttons[i]), role));
    }
    if (!made.empty()) {
        box.setDefaultButton(made.front());
        box.setEscapeButton(made.front());
    }
    // In front of everything, whatever had the focus.
    box.show();
    box.raise();
    box.activateWindow();
    ++modalDepth;
    box.exec();
    --modalDepth;
    for (std::size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return static_cast<int>(i);
    return -1;
}
