// The controls of the cue table: the cue, group, camera and link switches,
// the test buttons of Test Mode and the camera links' manual override, each
// a widget laid over its cell. The table deletes them at every reload and
// they are laid again from the rows, so none keeps another row's state.
#include "ui/mainwindow/CueRows.h"

#include "devices/video/CameraClient.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/mainwindow/TestLog.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlayButton.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

// A 44-point chip on the cell's leading edge, stepped in by the indent.
QWidget* switchCell(PlateCheck* chip, double indent) {
    auto* cell = new QWidget;
    auto* l = new QHBoxLayout(cell);
    l->setContentsMargins(int(indent), 0, 0, 0);
    l->setSpacing(0);
    chip->setFixedWidth(44);
    l->addWidget(chip, 0, Qt::AlignLeft | Qt::AlignVCenter);
    l->addStretch(1);
    return cell;
}

void dress(PlateCheck* chip, const CueCells::Cell& c) {
    chip->setState(c.on ? Qt::Checked : Qt::Unchecked);
    chip->setLabel(QString::fromStdString(c.text));
    chip->setToolTip(QString::fromUtf8(c.tip.c_str()));
    chip->setEnabled(c.enabled);
    chip->setAlpha(c.alpha);
}

}  // namespace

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
    }
    return "";
}

void CueRows::showOverride(OverrideCellView& cell, const CameraLink& link) {
    const auto m = manualOverrides.find(link.id);
    const int level = m != manualOverrides.end() ? m->second : currentDMXLevel(link.slot, link.channel).value_or(0);
    cell.show(link.id, level, m != manualOverrides.end());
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
    if (!cuesTable || !qobject_cast<TableRows*>(cuesTable->model())) return;
    for (int r = 0; r < int(cueDisplayRows.size()); ++r) placeCueRowWidgets(r);
}

void CueRows::placeCueRowWidgets(int r) {
    auto* table = cuesTable.data();
    auto* model = table ? qobject_cast<TableRows*>(table->model()) : nullptr;
    if (!model || r < 0 || std::size_t(r) >= cueDisplayRows.size()) return;
    const int columns = int(model->ids().size());
    const auto alive = lifetime();
    {
        table->setRowHeight(
            r, int(CueDisplayRows::rowHeight(cueDisplayRows, r, table->verticalHeader()->defaultSectionSize(),
                                             Plate::rowPitch())));
        for (int col = 0; col < columns; ++col) {
            const auto c = cueCell(r, model->ids()[col].toStdString());
            QWidget* widget = nullptr;
            switch (c.kind) {
                case CueCells::Kind::entrySwitch:
                case CueCells::Kind::groupSwitch:
                case CueCells::Kind::cameraSwitch:
                case CueCells::Kind::linkSwitch: {
                    auto* chip = new PlateCheck("On");
                    chip->setObjectName(c.kind == CueCells::Kind::entrySwitch    ? "oncell"
                                        : c.kind == CueCells::Kind::groupSwitch  ? "groupon"
                                        : c.kind == CueCells::Kind::cameraSwitch ? "camgon"
                                                                                 : "camlinkon");
                    dress(chip, c);
                    chip->setProperty("tag", c.tag);
                    if (c.kind == CueCells::Kind::entrySwitch)
                        QObject::connect(chip, &QAbstractButton::clicked, chip, [this, alive, chip] {
                            if (!alive.expired()) toggleEntryEnabled(chip);
                        });
                    else if (c.kind == CueCells::Kind::groupSwitch)
                        QObject::connect(chip, &QAbstractButton::clicked, chip, [this, alive, chip] {
                            if (!alive.expired()) toggleGroupEnabled(chip);
                        });
                    else chip->setEnabled(false);  // switching links comes with the camera links
                    widget = c.kind == CueCells::Kind::entrySwitch ? switchCell(chip, c.indent) : switchCell(chip, 0);
                    break;
                }
                case CueCells::Kind::test: {
                    auto* cell = new QWidget;
                    cell->setObjectName("testcell");
                    auto* l = new QHBoxLayout(cell);
                    l->setContentsMargins(0, 0, 0, 0);
                    l->setSpacing(4);
                    // How each looks is Test Mode's decision.
                    const auto tint = [](TestLog::ButtonLook::Tint t) {
                        return t == TestLog::ButtonLook::Tint::ok     ? Plate::ok()
                               : t == TestLog::ButtonLook::Tint::warn ? Plate::warn()
                                                                      : Plate::mute();
                    };
                    auto* go = new PlayButton;
                    auto* exit = new PlayButton;
                    for (auto [button, look] : {std::pair{go, TestLog::fireButton(c.on)},
                                                std::pair{exit, TestLog::exitButton(c.on, c.enabled)}}) {
                        button->setTint(tint(look.tint));
                        button->setEnabled(look.enabled);
                        button->setAlpha(look.opacity);
                        button->setToolTip(QString::fromStdString(look.tooltip));
                    }
                    for (auto* b : {go, exit}) {
                        b->setFixedSize(24, 18);
                        b->setProperty("tag", c.tag);
                    }
                    QObject::connect(go, &QAbstractButton::clicked, go, [this, alive, go, row = c.tag] {
                        if (!alive.expired()) testRow(row, go);
                    });
                    QObject::connect(exit, &QAbstractButton::clicked, exit, [this, alive, exit, row = c.tag] {
                        if (!alive.expired()) testRowExit(row, exit);
                    });
                    l->addStretch(1);
                    l->addWidget(go, 0, Qt::AlignVCenter);
                    l->addWidget(exit, 0, Qt::AlignVCenter);
                    l->addStretch(1);
                    widget = cell;
                    break;
                }
                case CueCells::Kind::override_: {
                    const auto* rowLink = std::get_if<cuerow::CameraLinkRow>(&cueDisplayRows[std::size_t(r)]);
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
                        if (alive.expired()) return;
                        if (auto m = manualOverrides.find(link); m != manualOverrides.end())
                            m->second = std::clamp(level, 0, 255);
                    };
                    // A reload deletes the cell under a held slider and no
                    // release ever comes: the link must not stay "dragged",
                    // or its row would never be refreshed again.
                    QObject::connect(cell, &QObject::destroyed, [this, alive, id, held] {
                        if (!alive.expired() && *held && draggingOverride == id) draggingOverride.reset();
                    });
                    showOverride(*cell, link);
                    cell->chip()->setEnabled(false);  // taking a link by hand comes with the camera links
                    widget = cell;
                    break;
                }
                default:
                    break;
            }
            if (widget) table->setIndexWidget(model->index(r, col), widget);
        }
    }
}
