// Test Mode: a cue's lists, or a step or list of the cue editor, fired by
// hand. A test run is real: it sends what the cue would send, also while the
// show is DISABLED, because execute is told it is a test (never by the text
// of its context, which only names the run on its rows).
#include "ui/mainwindow/CueRows.h"

#include "ui/mainwindow/TestLog.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QPlainTextEdit>
#include <QScrollBar>

// The flag flips first, since everything after it reads the new value. The button, the editor's
// chip and the log are told only if they exist at that moment, and the editor's callback only if
// one is set.
void CueRows::toggleTestMode() {
    testMode = !testMode;
    if (testModeButton) testModeButton->setToggledOn(testMode);
    if (editorTestChip) editorTestChip->setToggledOn(testMode);
    if (editorTestModeChanged) editorTestModeChanged(testMode);
    if (testLogScroll) testLogScroll->setVisible(testMode);
    addRow("\u2014", "system",
           testMode ? "TEST MODE on \u2014 the cue list fires WHEN MET / WHEN UNMET, and the cue editor fires one step "
                      "or one list"
                    : "test mode off");
    // The reload reaches fitCueColumns, which shows or hides the "test" column by testMode.
    reloadCues();
}

// The text is kept in testLog even with no log widget open. Setting the whole text again loses the
// scroll position, so the bar is moved to its end to keep the newest line in view.
void CueRows::appendTestLog(const std::string& text) {
    testLog = TestLog::appended(testLog, Plate::clockShort(platform::wallNow()), text);
    if (!testLogScroll) return;
    testLogScroll->setPlainText(QString::fromStdString(testLog));
    testLogScroll->verticalScrollBar()->setValue(testLogScroll->verticalScrollBar()->maximum());
}

// A build error gives a FAULT row and a log line, an empty list only a log line, and neither
// reaches execute.
void CueRows::runEditorTest(const std::variant<std::vector<Action>, DSLError>& built, const std::string& label) {
    if (const auto* failed = std::get_if<DSLError>(&built)) {
        addRow("test", "FAULT", "test " + label + " \u2014 " + failed->message);
        appendTestLog("\u25B6 " + label + " \u2014 NOT SENT: " + failed->message);
        return;
    }
    const auto& actions = std::get<std::vector<Action>>(built);
    if (actions.empty()) {
        appendTestLog("\u25B6 " + label + " \u2014 nothing to send");
        return;
    }
    addRow("test", "RULE", "test button", "\u25B6 " + label + " (test)");
    // The callback may run after this object is gone, so it checks the lifetime token before
    // touching the log, and it holds its own copy of the label.
    execute(
        actions, label + " [test]", false,
        [this, alive = lifetime(), label](const std::vector<std::string>& steps) {
            if (!alive.expired()) appendTestLog(TestLog::runLine(label, steps));
        },
        true);
}

void CueRows::testRow(int row) { fireTest(row, false); }

void CueRows::testRowExit(int row) { fireTest(row, true); }

// Both test buttons of a row end here. A row number outside the rows, a row that is not a cue, or
// an index past the entries does nothing.
void CueRows::fireTest(int row, bool exit) {
    if (row < 0 || std::size_t(row) >= cueDisplayRows.size()) return;
    const auto* shown = std::get_if<cuerow::Entry>(&cueDisplayRows[std::size_t(row)]);
    if (!shown || shown->index >= doc.entries.size()) return;
    // A copy, because actions below refers into it and must stay valid through the calls that
    // follow, whatever happens to doc.entries.
    const CueEntry cue = doc.entries[shown->index];
    const auto& actions = exit ? cue.exitActions : cue.actions;
    // An empty exit list ends here without a mark or a row; an empty main list still goes on to
    // both.
    if (exit && actions.empty()) return;

    markFired(cue.id, totalWaitMs(actions));
    // A switched-off cue is fired all the same; the suffix only says so on its row and in the log.
    const std::string suffix = cue.enabled ? "" : " \u00B7 entry off";
    const std::string what = exit ? " exit" : "";
    addRow("test", "RULE", std::string(exit ? "test button (exit)" : "test button") + suffix,
           "\u25B6 " + cue.name + what + " (test)");
    execute(
        actions, cue.name + what + " [test]", false,
        [this, alive = lifetime(), line = cue.name + what + suffix](const std::vector<std::string>& steps) {
            if (!alive.expired()) appendTestLog(TestLog::runLine(line, steps));
        },
        true);
}
