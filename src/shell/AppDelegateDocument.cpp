// The one show in memory and the file it belongs to: the last document at
// launch (and waiting for it when it is not there yet), opening another,
// a new empty show, and saving to a file the operator chooses.
//
// Nothing replaces the show while a sheet or a file panel is up on the main
// window: Qt runs timers and queued work while they wait for the operator,
// so the late-document retry and the open that follows the panel wait too.
#include "shell/AppDelegate.h"

#include "ui/settings/SettingsFrame.h"

#include "model/DocStore.h"
#include "shell/ReplaceShowWarning.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>

#include <utility>

namespace fs = std::filesystem;

namespace {

std::string fileNameOf(const fs::path& url) { return url.filename().string(); }

} // namespace

void AppDelegate::loadLastDocument() {
    // A damaged preferences file was moved aside when it was read, and the
    // last show's place went with it: say so, once, where the operator sees.
    if (auto aside = defaults().movedAside()) {
        addRow("\u2014", "FAULT",
               "the preferences file " + defaults().path().string() + " was damaged and has been moved to " +
                   aside->string() + " \u2014 the last show was not reopened (File \u2192 Open)");
    } else if (defaults().damagedInPlace()) {
        addRow("\u2014", "FAULT",
               "the preferences file " + defaults().path().string() + " is damaged and could not be moved aside (" +
                   defaults().lastError() + ") \u2014 the last show was not reopened (File \u2192 Open)");
    }
    auto url = DocStore::lastURL(defaults());
    if (!url) return;
    const std::string fileName = fileNameOf(*url);

    auto loaded = DocStore::load(*url);
    if (loaded.ok()) {
        ParlaneDocument& d = *loaded.document;
        if (d.adoptMSCNoDefault()) addRow("—", "system", std::string(ParlaneDocument::mscAdoptedNote));
        doc = std::move(d);
        docURL = *url;
        if (auto warning = doc.newerVersionWarning(fileName)) launchLoadError = LoadProblem{*warning, url->string()};
        return;
    }

    // Gone: no file where its folder still is. A folder that is missing too
    // (a disk not mounted yet) or a file that will not read may still come.
    // Only "no such file" counts: a file that cannot even be looked at
    // (no permission on its folder) is not known to be gone.
    std::error_code ec;
    bool missing = fs::status(*url, ec).type() == fs::file_type::not_found;
    bool gone = missing && fs::is_directory(url->parent_path(), ec);
    if (gone) {
        launchLoadError = LoadProblem{
            fileName + " is no longer at that location. Starting with an empty document; Parlane will stop looking "
                       "for it.",
            url->string()};
        DocStore::setLastURL(std::nullopt, defaults());
        return;
    }
    launchLoadError = LoadProblem{couldNotOpenMessage(fileName, loaded.error.description), url->string()};
    documentRetryURL = *url;
    documentRetryUntil = platform::monoNow() + documentRetryWindow;
}

std::string AppDelegate::couldNotOpenMessage(const std::string& fileName, std::string why) {
    // The reason's own full stops go: the sentence carries on after it.
    while (!why.empty() && why.back() == '.') why.pop_back();
    return "Couldn't open " + fileName + ": " + why + ". Starting with an empty document — the file on disk is untouched.";
}

void AppDelegate::retryPendingDocument() {
    if (!documentRetryURL) return;
    const fs::path url = *documentRetryURL;
    const std::string fileName = fileNameOf(url);
    if (platform::monoNow() >= documentRetryUntil) {
        documentRetryURL.reset();
        addRow("—", "FAULT",
               "stopped waiting for " + fileName +
                   " — it did not appear within five minutes of launch. Open it from the File menu when it is there.");
        return;
    }
    // Not under a sheet or panel: the operator is answering something about
    // the show that is loaded now. The next tick looks again.
    if (sheetIsUp()) return;
    std::error_code ec;
    if (!fs::exists(url, ec)) return;
    documentRetryURL.reset();
    // Anything the operator has set up meanwhile stays: cues, a file of its
    // own, or aliases and devices not yet saved anywhere.
    if (!docURL && doc.entries.empty() && knownAliasNames().empty()) {
        addRow("—", "system", fileName + " has appeared — opening it");
        openDocument(url);
    } else {
        addRow("—", "system", fileName + " has appeared, but a different show is already open — not replacing it");
    }
}

void AppDelegate::openDocument(const fs::path& url) {
    // The show being replaced is on disk and its saves reported first; and
    // opening its own file again reads the newest edit.
    flushSaves();
    const std::string fileName = fileNameOf(url);
    auto loaded = DocStore::load(url);
    if (!loaded.ok()) {
        houseSheet("can’t open", fileName + " could not be read.", loaded.error.description, std::nullopt, {});
        return;
    }
    ParlaneDocument& d = *loaded.document;
    const bool adopted = d.adoptMSCNoDefault();
    // A copy still owed by an edit of the show being replaced is of its file.
    writeBackup(false);
    doc = std::move(d);
    docURL = url;
    DocStore::setLastURL(url, defaults());
    recallShowReplaced();

    pushCueTable();
    router.resetEdgeState();

    appliedStateSlots.clear();
    applyCurrentDMXState("document opened", std::nullopt);
    appliedStateBoxes.clear();
    applyCurrentGPIOState("document opened", std::nullopt);

    replacingShow = true;
    applySettings();
    replacingShow = false;
    reloadCues();
    if (window) rebuildUI();  // before start-up has built it there is nothing to rebuild
    refreshHeader();

    addRow("—", "system", "opened " + fileName + ": " + std::to_string(doc.entries.size()) + " entries");
    if (adopted) addRow("—", "system", std::string(ParlaneDocument::mscAdoptedNote));
    reportDanglingAliases();
    if (auto warning = doc.newerVersionWarning(fileName)) {
        addRow("—", "FAULT", *warning);
        houseSheet("newer document", *warning, url.string(), std::nullopt, {});
    }
}

void AppDelegate::confirmReplacingShow(const std::string& doing, const std::string& confirmTitle,
                                       std::function<void()> action) {
    // Asked once no other sheet is up, from the show as it is then.
    whenNoSheet([this, doing, confirmTitle, action = std::move(action)] {
        std::optional<std::string> file;
        if (docURL) file = fileNameOf(*docURL);
        auto warning = ReplaceShowWarning::warning(static_cast<long long>(doc.entries.size()), file, enabled, doing,
                                                   !knownAliasNames().empty());
        if (!warning) {
            if (action) action();
            return;
        }
        houseSheet(enabled ? "replace the show — Parlane IS LIVE" : "replace the loaded show", warning->message,
                   warning->note, confirmTitle, action);
    });
}

void AppDelegate::presentFilePanel(FilePanel kind, FileChosen done) {
    filePanelUp = true;
    auto finished = [this, alive = lifetime(), done = std::move(done)](std::optional<fs::path> chosen) {
        if (alive.expired()) return;
        filePanelUp = false;
        if (done) done(std::move(chosen));
        runWaitingForSheet();
    };
    if (chooseFile) {
        chooseFile(kind, std::move(finished));
        return;
    }
    auto* panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // Qt's own panel, never the desktop's: the desktop's runs outside the
    // sheet shade and Qt blocks the window under it, gate and all.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setNameFilter("Parlane show (*.parlane)");
    if (kind == FilePanel::open) {
        panel->setAcceptMode(QFileDialog::AcceptOpen);
        panel->setFileMode(QFileDialog::ExistingFile);
    } else {
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->setFileMode(QFileDialog::AnyFile);
        panel->setDefaultSuffix("parlane");
        panel->selectFile("Show.parlane");
    }
    // Answered once: when it ends, or as cancelled when it goes away unended
    // (its window went), so nothing keeps waiting for it.
    auto answer = std::make_shared<std::function<void(std::optional<fs::path>)>>(std::move(finished));
    auto once = [answer](std::optional<fs::path> chosen) {
        auto f = std::exchange(*answer, nullptr);
        if (f) f(std::move(chosen));
    };
    QObject::connect(panel, &QDialog::finished, panel, [panel, once](int result) {
        std::optional<fs::path> chosen;
        const QStringList files = panel->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
            chosen = fs::path(files.front().toStdString());
        once(std::move(chosen));
    });
    QObject::connect(panel, &QObject::destroyed, [once] { once(std::nullopt); });
    panel->open();
}

void AppDelegate::openDoc() {
    presentFilePanel(FilePanel::open, [this, alive = lifetime()](std::optional<fs::path> chosen) {
        if (!chosen) return;
        // On the next turn, once the panel has closed.
        platform::DispatchQueue::main()->async([this, alive, url = *chosen] {
            if (alive.expired()) return;
            confirmReplacingShow("Opening “" + fileNameOf(url) + "”", "Open", [this, url] { openDocument(url); });
        });
    });
}

void AppDelegate::newDoc() {
    confirmReplacingShow("A new show", "New Show", [this] {
        flushSaves();        // the show being replaced is on disk and reported
        writeBackup(false);  // owed by the show being replaced, of its file
        doc = ParlaneDocument();
        docURL.reset();
        recallShowReplaced();
        // The disabled groups and the debounce follow with the next save.
        dmxSieve.setPlan(dmxSievePlan());
        router.entries.clear();
        router.resetEdgeState();
        replacingShow = true;
        applySettings();
        replacingShow = false;
        reloadCues();
        if (window) {
            // The new show starts on Settings → network: the window is made
            // for that page, not made without it and then finished at once.
            selectedTab = 2;
            if (const auto network = SettingsFrame::subTabIndex("network")) settingsSubTab = *network;
            rebuildUI();
        }
        refreshHeader();
        showSettings("network");
        addRow("—", "system", "new show — no file yet (File → Save As)");
    });
}

void AppDelegate::saveDoc() {
    // A field being typed in stores its value as it loses the focus, so the
    // save holds what the operator sees.
    QWidget* focus = QApplication::focusWidget();
    if (!focus && window) focus = window->focusWidget();
    if (focus) focus->clearFocus();
    if (!docURL) {
        saveDocAs();
        return;
    }
    // The operator asked for this write: the main thread waits until it is
    // on disk, and behind it for one still under way, so the file holds the
    // newest document when Save returns. The saves after every other edit
    // do not wait.
    persist();
    flushSaves();
}

void AppDelegate::saveDocAs() {
    presentFilePanel(FilePanel::save, [this](std::optional<fs::path> chosen) {
        if (!chosen) return;
        fs::path url = *chosen;
        if (!url.has_extension()) url += ".parlane";
        // The saves of the old file are reported under its name; the new
        // file is remembered only once its own write is known to succeed.
        flushSaves();
        docURL = url;
        persist();
        flushSaves();
        if (!saveFailure) DocStore::setLastURL(url, defaults());
    });
}
