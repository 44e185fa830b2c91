// The live rows' clock: while the Cues tab shows a show with a camera link
// switched on or a cue on a DMX level, those rows are redrawn every 0.25 s
// with the levels as they are now.
#include "ui/mainwindow/CueRows.h"

#include "ui/mainwindow/CameraRows.h"
#include "ui/mainwindow/TableRows.h"

#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace {
const std::vector<CameraLink>& linksOf(const ParlaneDocument& doc) {
    static const std::vector<CameraLink> none;
    return doc.settings.cameraLinks ? *doc.settings.cameraLinks : none;
}
}  // namespace

void CueRows::updateCameraRowClock() {
    if (CameraRows::clockWanted(doc.entries, linksOf(doc)) && cuesTabShowing()) {
        if (cameraRowTimer) return;
        cameraRowTimer = std::make_unique<QTimer>();
        cameraRowTimer->setInterval(250);
        QObject::connect(cameraRowTimer.get(), &QTimer::timeout, [this, alive = lifetime()] {
            if (!alive.expired()) refreshCameraRows();
        });
        cameraRowTimer->start();
        return;
    }
    cameraRowTimer.reset();
}

void CueRows::refreshCameraRows() {
    if (!cuesTable) return;
    auto* model = qobject_cast<TableRows*>(cuesTable->model());
    if (!model) return;
    const auto rows = CameraRows::liveRows(cueDisplayRows, doc.entries, linksOf(doc), draggingOverride);
    // Rows the table does not have yet (the rows it counted at its last
    // reload) wait for its next reload.
    if (rows.empty() || rows.back() >= cuesTable->verticalHeader()->count()) return;
    model->reloadRows(rows);
    // The sliders lie over their cells: they read their levels again. (Made
    // anew four times a second they would cost far more, and their switches
    // change only with an edit, which rebuilds the table.)
    for (int r : rows) refreshCueRowWidgets(r);
}
