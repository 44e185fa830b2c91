// Saving after every edit. While the show has a file there are no unsaved
// changes: every edit ends here and the whole document goes to be written,
// off the main thread on a queue of its own, and a failing write stays in
// front of the operator until a write succeeds.
#include "shell/AppDelegate.h"

#include "model/DocStore.h"
#include "ui/mainwindow/MonRow.h"

namespace {

std::string kindWord(DocStore::Error::Kind kind) {
    switch (kind) {
    case DocStore::Error::Kind::read: return "read";
    case DocStore::Error::Kind::decode: return "decode";
    case DocStore::Error::Kind::encode: return "encode";
    case DocStore::Error::Kind::write: return "write";
    }
    return "unknown";
}

// Everything known of a failed write, for the session log.
std::string fullText(const DocStore::Error& error, const std::filesystem::path& file) {
    std::string text = kindWord(error.kind) + " error";
    if (error.code != 0) text += " " + std::to_string(error.code);
    return text + " saving " + file.string() + ": " + error.description;
}

} // namespace

void AppDelegate::pushCueTable() {
    // The DMX sieve knows the new table's triggers before the router does.
    dmxSieve.setPlan(dmxSievePlan());
    router.entries = doc.entries;
    router.disabledGroups.clear();
    if (doc.disabledGroups) router.disabledGroups.insert(doc.disabledGroups->begin(), doc.disabledGroups->end());
    router.debounceDefaultMs = doc.settings.effDebounceMs();
}

void AppDelegate::persist() {
    // Which interface a destination leaves by belongs to this machine, never
    // to the show file.
    for (auto& destination : doc.settings.oscDestinations) destination.interface.reset();

    pushCueTable();

    if (!docURL) {
        if (!unsavedWarned) {
            unsavedWarned = true;
            addRow("\u2014", "FAULT", "no document open \u2014 cue changes are not being saved (File \u2192 Save As)");
        }
        // Nothing is written, but what the edit changed is listened to and
        // sent at once all the same.
        applyDMXConfig();
        return;
    }

    // Encoding and the synced write take tens of milliseconds on a large
    // show: they run on the save queue, on a copy, while the main thread
    // goes on. A backup noted below waits for this write before it copies
    // the file.
    showSaves().save(doc, *docURL);
    noteBackupNeeded();
    applyDMXConfig();
    refreshHeader();
}

platform::DispatchQueue& AppDelegate::saveQueue() {
    if (!saveWork) saveWork = platform::DispatchQueue::create("parlane.saves");
    return *saveWork;
}

ShowSaves& AppDelegate::showSaves() {
    if (!saves) {
        saveQueue();
        saves = std::make_unique<ShowSaves>(saveWork, [this, alive = lifetime()] {
            platform::DispatchQueue::main()->async([this, alive] {
                if (!alive.expired()) deliverSaveResults();
            });
        });
    }
    return *saves;
}

void AppDelegate::deliverSaveResults() {
    if (!saves) return;
    for (const auto& result : saves->takeResults()) reportSave(result);
}

void AppDelegate::reportSave(const ShowSaves::Result& result) {
    const std::string fileName = result.file.filename().string();
    if (const auto& failed = result.error) {
        log("SAVE FAILED: " + MonitorText::escapeControls(fullText(*failed, result.file)));
        if (saveFailure != failed->description) {
            addRow("\u2014", "FAULT", "SAVE FAILED \u2014 " + fileName + ": " + failed->description);
        }
        saveFailure = failed->description;
        saveFailureFile = fileName;
        refreshBanner();
    } else if (saveFailure) {
        saveFailure.reset();
        saveFailureFile.reset();
        addRow("\u2014", "system", "saving again: " + fileName);
        refreshBanner();
    }
}

void AppDelegate::flushSaves() {
    if (!saves) return;
    saves->waitUntilWritten();
    deliverSaveResults();
}
