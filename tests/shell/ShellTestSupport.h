#pragma once
// Helpers for the tests that run the application object's start-up in this
// process: a temporary home with its own instance socket and a free lock
// port, the session log's lines, and an operator who answers alerts.
#include "devices/show/HeloPasswords.h"
#include "devices/show/MemoryHeloPasswords.h"
#include "model/DocStore.h"
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// The texts of an alert as the operator saw them.
// An answer still waiting for its alert when this goes (the test expected
// none, or none came) is withdrawn with it: it would otherwise answer the
// next test's alert and write here after the test has ended.
struct AlertSeen {
    bool shown = false;
    std::string text;
    std::string informative;
    std::vector<std::string> buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    AlertSeen() = default;
    AlertSeen(const AlertSeen&) = delete;
    AlertSeen& operator=(const AlertSeen&) = delete;
    ~AlertSeen() { delete answer; }
    QPointer<QTimer> answer;  // the waiting answer, if any
};

// The message box up as a modal one. Its platform window is modeless (the
// sheet shade keeps the gate in reach), so the toolkit's activeModalWidget
// does not name it: its own modality does.
inline QMessageBox* modalMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->windowModality() != Qt::NonModal)
            return box;
    return nullptr;
}

// Presses the button titled `press` on the next modal message box, as soon
// as one is up (inside its own modal loop). `seen` must outlive the answer.
inline void answerNextAlert(const std::string& press, AlertSeen* seen, int delayMs = 0) {
    auto* poll = new QTimer(qApp);
    delete seen->answer;
    seen->answer = poll;
    poll->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, press, seen, delayMs, waited] {
        auto* box = modalMessageBox();
        if (!box) return;
        if ((*waited += 10) < delayMs) return;
        seen->shown = true;
        seen->text = box->text().toStdString();
        seen->informative = box->informativeText().toStdString();
        seen->icon = box->icon();
        seen->buttons.clear();
        QAbstractButton* target = nullptr;
        // The buttons in the order they were added.
        for (auto* b : box->findChildren<QAbstractButton*>()) {
            if (box->buttonRole(b) == QMessageBox::InvalidRole) continue;
            seen->buttons.push_back(b->text().toStdString());
            if (b->text().toStdString() == press) target = b;
        }
        poll->stop();
        poll->deleteLater();
        if (target) target->click();
    });
    poll->start();
}

// The main queue is meant to outlive everything, but its owner is a static
// destroyed before the leak check runs; held here, it stays reachable.
inline platform::QueuePtr* keptMainQueue = nullptr;
inline void keepMainQueue() {
    if (!keptMainQueue) keptMainQueue = new platform::QueuePtr(platform::DispatchQueue::main());
}

struct Home : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};

    Home() {
        MachineConfig::loadFailed = false;
        keepMainQueue();
        // HELO passwords stay in this test: never the keyring of the user
        // running it.
        HeloPasswords::setStore(std::make_shared<MemoryHeloPasswords>());
    }
    ~Home() override { HeloPasswords::setStore(nullptr); }

    // An application object whose copies meet on this home's own socket and
    // lock port, so tests never meet the real program or each other.
    std::unique_ptr<AppDelegate> makeApp(int lockPort = testsupport::freeUdpPort()) {
        auto app = std::make_unique<AppDelegate>(defaults);
        // No DMX a test sets leaves this machine: no sACN at all, and no
        // ArtPoll on the default route (Art-Net goes only to nodes that
        // subscribed, and none does).
        app->dmxTx.configure({}, 100, {""}, {""}, false, false, false, std::nullopt);
        app->instanceSocketPath = (home.path() / "instance.sock").string();
        app->instanceLockPort = static_cast<std::uint16_t>(lockPort);
        return app;
    }

    // Stores this machine's record where the application object reads it.
    void saveMachine(const MachineConfig& m) {
        MachineConfig::setStore(&defaults);
        EXPECT_TRUE(m.save());
    }

    // Saves the show as this home's last document.
    std::filesystem::path lastDocument(const ParlaneDocument& d, const std::string& name = "Show.parlane") {
        auto path = home.path() / name;
        EXPECT_FALSE(DocStore::save(d, path));
        DocStore::setLastURL(path, defaults);
        return path;
    }

    // Stores a machine record whose one interface rule is lo: the show's
    // OSC is heard and sent on the loopback interface.
    void saveLoopbackMachine() {
        MachineConfig m;
        m.ifaceRules = {IfaceRule{.name = "lo"}};
        saveMachine(m);
    }

    // An application object through the real start-up, with the show as
    // this home's last document.
    std::unique_ptr<AppDelegate> launchWith(const ParlaneDocument& d) {
        lastDocument(d);
        auto app = makeApp();
        app->applicationDidFinishLaunching();
        return app;
    }

    // The session log's lines without their time stamps. The lines stamped
    // so far are written first, as the end of the main loop's turn would
    // write them, without running what else is queued.
    static std::vector<std::string> logLines(AppDelegate& app) {
        std::vector<std::string> out;
        if (!app.currentLogURL) return out;
        app.flushLog();
        std::ifstream in(*app.currentLogURL);
        for (std::string line; std::getline(in, line);) {
            auto cut = line.find("] ");
            out.push_back(cut == std::string::npos ? line : line.substr(cut + 2));
        }
        return out;
    }

    static std::vector<std::string> messages(const AppDelegate& app, const std::string& proto) {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (r.proto == proto) out.push_back(r.message);
        return out;
    }
    // The same without the row the DMX configuration writes on its first
    // run ("watching N interface(s) for Art-Net activity ..."), for the tests
    // of what the shell itself says.
    static std::vector<std::string> shellMessages(const AppDelegate& app, const std::string& proto) {
        auto out = messages(app, proto);
        std::erase_if(out, [](const std::string& m) {
            return m.starts_with("watching ") && m.find(" interface(s) for Art-Net activity") != std::string::npos;
        });
        return out;
    }
};

}  // namespace shelltest
