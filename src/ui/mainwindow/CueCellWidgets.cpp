// The cells of the cue table that are widgets: a camera link's manual
// override (its "M" chip and slider), laid over its cell after every reload.
// Every other control (the switches, Test Mode's buttons) is drawn by the
// table's delegate, so a reload makes widgets for the camera links alone,
// not for every row. The table deletes them at every reload and they are
// laid again from the rows, so none keeps another row's state.
#include "ui/mainwindow/CueRows.h"

#include "devices/video/CameraClient.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"

#include <QHeaderView>
#include <QTableView>

#include <memory>

std::string CueRows::cameraSuffix(const std::string& camera) const {
    const auto client = cameras.find(camera);
    if (client == cameras.end() || !client->second) return "  \u2014 no camera by that name";
    switch (client->second->state()) {
        case CameraClient::State::connecting:
            return "  \u2014 connecting";
        case CameraClient::State::connected:
            return "";
        case CameraClient::State::failed:
            return "  \u2014 UNREACHABLE";
        case CameraClient::State::notACamera:
            return "  \u2014 NOT A CAMERA";
    }
    return "";
}

void CueRows::showOverride(OverrideCellView& cell, const CameraLink& link) {
    cell.show(link.id, effectiveLevel(link).value_or(0), manualOverrides.contains(link.id));
}

void CueRows::refreshCueRowWidgets(int r) {
    auto* model = cuesTable ? qobject_cast<TableRows*>(cuesTable->model()) : nullptr;
    if (!model || r < 0 || std::size_t(r) >= cueDisplayRows.size() || !doc.settings.cameraLinks) return;
    const auto* row = std::get_if<cuerow::CameraLinkRow>(&cueDisplayRows[std::size_t(r)]);
    if (!row || row->index >= doc.settings.cameraLinks->size()) return;
    const int column = int(model->ids().indexOf("override"));
    if (auto* cell = dynamic_cast<OverrideCellView*>(cuesTable->indexWidget(model->index(r, column))))
        showOverride(*cell, (*doc.settings.cameraLinks)[row->index]);
}

void CueRows::placeCueWidgets() {
    auto* table = cuesTable.data();
    auto* model = table ? qobject_cast<TableRows*>(table->model()) : nullptr;
    if (!model) return;
    const int column = int(model->ids().indexOf("override"));
    const double rowHeight = table->verticalHeader()->defaultSectionSize();
    const auto alive = lifetime();
    for (int r = 0; r < int(cueDisplayRows.size()); ++r) {
        const auto& shown = cueDisplayRows[std::size_t(r)];
        // A reload gives every row the table's height; the spacers are
        // half a row pitch.
        if (std::holds_alternative<cuerow::Spacer>(shown)) {
            table->setRowHeight(r, int(CueDisplayRows::rowHeight(cueDisplayRows, r, rowHeight, Plate::rowPitch())));
            continue;
        }
        const auto* rowLink = std::get_if<cuerow::CameraLinkRow>(&shown);
        if (!rowLink || column < 0 || !doc.settings.cameraLinks || rowLink->index >= doc.settings.cameraLinks->size())
            continue;
        const auto& link = (*doc.settings.cameraLinks)[rowLink->index];
        auto* cell = new OverrideCellView;
        cell->setObjectName("overridecell");
        const Uuid id = link.id;
        auto held = std::make_shared<bool>(false);
        cell->onDragChanged = [this, alive, held](const std::optional<Uuid>& link) {
            *held = link.has_value();
            if (!alive.expired()) draggingOverride = link;
        };
        cell->onLevel = [this, alive](const Uuid& link, int level) {
            if (!alive.expired()) setManualLevel(link, level);
        };
        // The flip reloads the table, which lets this cell go once the
        // chip's click is over.
        cell->onTake = [this, alive](const Uuid& link) {
            if (!alive.expired()) toggleManual(link);
        };
        // A reload deletes the cell under a held slider and no release ever
        // comes: the link must not stay "dragged", or its row would never be
        // refreshed again.
        QObject::connect(cell, &QObject::destroyed, [this, alive, id, held] {
            if (!alive.expired() && *held && draggingOverride == id) draggingOverride.reset();
        });
        showOverride(*cell, link);
        table->setIndexWidget(model->index(r, column), cell);
    }
}
