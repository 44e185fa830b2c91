// The commands of the cue table: add, remove, duplicate, edit, and a cue
// made from a monitor row. Every change is saved at once and the table
// rebuilt.
#include "ui/mainwindow/CueRows.h"

#include <QItemSelectionModel>
#include <QString>
#include <QTableView>
#include <QTextBoundaryFinder>

namespace {

// The first `count` characters as the operator sees them: a cut inside a
// character (or between a letter and its accent) would leave the name
// invalid text that no show file can hold.
std::string firstCharacters(const std::string& text, int count) {
    const QString s = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    qsizetype end = 0;
    for (int n = 0; n < count; ++n) {
        const auto next = graphemes.toNextBoundary();
        if (next < 0) break;
        end = next;
    }
    return s.left(end).toStdString();
}

}  // namespace

int CueRows::selectedCueRow() const {
    if (!cuesTable || !cuesTable->selectionModel()) return -1;
    const auto rows = cuesTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CueRows::addEntry() {
    CueEntry entry;
    entry.name = "New entry";
    presentEditor(entry, true);
}

void CueRows::removeEntry() {
    const auto index = entryIndex(selectedCueRow());
    if (!index) return;
    const Uuid id = doc.entries[*index].id;
    const std::string name = doc.entries[*index].name;
    houseSheet("confirm removal", "cue \u201C" + name + "\u201D",
               "there is no undo \u2014 the document saves immediately", "Remove",
               [this, alive = lifetime(), at = *index, id, name] {
                   if (alive.expired()) return;
                   // Only the cue that was asked about: the table may have
                   // changed under the sheet.
                   if (at >= doc.entries.size() || doc.entries[at].id != id) return;
                   doc.entries.erase(doc.entries.begin() + std::ptrdiff_t(at));
                   router.resetEdgeState(id);
                   persist();
                   reloadCues();
                   addRow("\u2014", "system", "removed entry '" + name + "'");
               });
}

void CueRows::duplicateEntry() {
    const auto index = entryIndex(selectedCueRow());
    if (!index) return;
    // Off, so that the same trigger does not fire two cues.
    CueEntry copy = doc.entries[*index];
    copy.id = Uuid::random();
    copy.name += " copy";
    copy.enabled = false;
    const std::string source = doc.entries[*index].name;
    doc.entries.insert(doc.entries.begin() + std::ptrdiff_t(*index + 1), copy);
    persist();
    reloadCues();
    if (cuesTable) {
        for (std::size_t r = 0; r < cueDisplayRows.size(); ++r)
            if (const auto* e = std::get_if<cuerow::Entry>(&cueDisplayRows[r]); e && e->index == *index + 1) {
                cuesTable->selectRow(int(r));
                cuesTable->scrollTo(cuesTable->model()->index(int(r), 0));
                break;
            }
    }
    addRow("\u2014", "system", "duplicated '" + source + "' \u2192 '" + copy.name + "' (arrives off)");
}

void CueRows::editSelected(std::optional<int> clickedRow) {
    if (cuesView && cuesView->window() && cuesView->window()->focusWidget())
        cuesView->window()->focusWidget()->clearFocus();
    const int row = clickedRow ? *clickedRow : selectedCueRow();
    if (row < 0 || std::size_t(row) >= cueDisplayRows.size()) return;
    const auto& shown = cueDisplayRows[std::size_t(row)];
    std::optional<std::string> camera;
    if (const auto* h = std::get_if<cuerow::CameraHeader>(&shown)) camera = h->camera;
    if (const auto* l = std::get_if<cuerow::CameraLinkRow>(&shown))
        if (doc.settings.cameraLinks && l->index < doc.settings.cameraLinks->size())
            camera = (*doc.settings.cameraLinks)[l->index].camera;
    if (camera) {
        linkSheetCamera = camera;
        presentLinkSheet();
        return;
    }
    if (const auto index = entryIndex(row)) presentEditor(doc.entries[*index], false);
}

void CueRows::createCueFromRow(const std::optional<MonRow>& menuRow) {
    if (cuesView && cuesView->window() && cuesView->window()->focusWidget())
        cuesView->window()->focusWidget()->clearFocus();
    if (!menuRow || !menuRow->suggestedTrigger) return;
    CueEntry entry;
    entry.enabled = false;
    entry.name = "from " + menuRow->source + " \u2014 " + firstCharacters(menuRow->message, 40);
    entry.trigger = *menuRow->suggestedTrigger;
    doc.entries.push_back(entry);
    persist();
    reloadCues();
    addRow("\u2014", "system", "cue created (off) from: " + firstCharacters(menuRow->message, 60));
    showCuesTab();
    // An existing cue: the editor's Cancel keeps it, switched off.
    presentEditor(entry, false);
}
