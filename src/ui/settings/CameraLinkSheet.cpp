// The camera-link sheet: a window-modal dialog on the main window that shows
// one camera's links, opened from a camera row's links button or a camera
// row of the cue table. Every change in it is saved at once, so closing
// only commits a field being typed in and lets the cue table and the
// show's clients follow. Done, Return and Escape all close it the same way:
// a sheet left set would never open again.
#include "ui/settings/DeviceTables.h"

#include "orchestration/CameraLinkSheet.h"
#include "ui/plate/GridView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/WindowPlacement.h"
#include "ui/settings/CameraLinkCellsUI.h"
#include "ui/settings/DeviceCellsUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

QString linkSheetText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void DeviceTables::openLinkSheet(PlateButton* sender) {
    if (!sender) return;
    bool ok = false;
    const int row = sender->property("tag").toInt(&ok);
    const auto camera = DeviceCellsUI::deviceRow(doc.settings, DeviceKind::camera, row);
    if (!ok || !camera) return;
    QWidget* main = sender->window();
    if (main && main->focusWidget()) main->focusWidget()->clearFocus();
    // A sheet already up shows this camera from its next reload on.
    linkSheetCamera = camera->name;
    presentLinkSheetOn(main);
}

void DeviceTables::presentLinkSheet() {
    QWidget* main = settingsView ? settingsView->window() : cuesView ? cuesView->window() : nullptr;
    presentLinkSheetOn(main);
}

void DeviceTables::presentLinkSheetOn(QWidget* main) {
    if (linkSheet || !linkSheetCamera) return;
    auto* sheet = new QDialog(main);
    sheet->setObjectName("linkSheet");
    // A title and nothing else: no close, resize or minimise control. Escape
    // and the window system's close still reject it, and end as Done does.
    sheet->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(linkSheetText(CameraLinkSheet::windowTitle(*linkSheetCamera)));
    auto* box = new QVBoxLayout(sheet);
    box->setContentsMargins(0, 0, 0, 0);
    linkSheet = sheet;
    box->addWidget(buildLinkSheetContent());
    // Made before the sheet held it, Done is its default button only now.
    if (auto* done = sheet->findChild<PlateButton*>(CameraLinkSheet::doneButton.name)) done->setDefault(true);
    const QPointer<QDialog> thisSheet(sheet);
    QObject::connect(sheet, &QDialog::finished, sheet, [this, alive = lifetime(), thisSheet] {
        if (!alive.expired() && thisSheet && linkSheet == thisSheet) closeLinkSheet();
    });
    reloadLinkSheet();
    // Its size at the usual text scale; at a larger one as wide as its
    // columns and as tall as its rows need, so nothing scrolls sideways
    // while the screen holds it.
    sheet->layout()->activate();
    QSize size{int(CameraLinkSheet::width), int(CameraLinkSheet::height)};
    if (clTable)
        size.setWidth(std::max(size.width(), clTable->horizontalHeader()->length() +
                                                 clTable->verticalScrollBar()->sizeHint().width() +
                                                 2 * clTable->frameWidth() + 32 + 4));
    size = size.expandedTo(sheet->minimumSizeHint());
    // Never past the screen the main window is on, frame and all: a sheet
    // wider than the screen would put Done out of reach; its table scrolls
    // sideways instead.
    WindowPlacement::open(sheet, size);
    // No row is selected until the operator picks one: Remove asks about
    // nothing the sheet chose.
    if (auto* done = sheet->findChild<PlateButton*>(CameraLinkSheet::doneButton.name)) done->setFocus();
    sheet->open();
    WindowPlacement::keepInside(sheet);  // its frame is known now
}

QWidget* DeviceTables::buildLinkSheetContent() {
    auto* content = new GridView;
    content->setObjectName("linkSheetContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(10);

    auto* title = PlateLabels::body(QString(), 11, Plate::ink());
    title->setObjectName("linkSheetTitle");
    title->setTextFormat(Qt::PlainText);
    linkSheetTitle = title;
    column->addWidget(title);
    for (const auto& line : CameraLinkSheet::legend) {
        auto* legend = PlateLabels::body(linkSheetText(line), 10.5);
        legend->setTextFormat(Qt::PlainText);
        legend->setWordWrap(true);
        column->addWidget(legend);
    }

    std::vector<SettingsTableView::Column> columns;
    for (const auto& c : CameraLinkSheet::columns) columns.push_back({c.id, c.title, c.width});
    auto* table = new SettingsTableView(
        columns, [this, alive = lifetime()] { return alive.expired() ? 0 : int(sheetLinkIndices.size()); },
        [this, alive = lifetime()](int row, const std::string& column) {
            if (alive.expired()) return QString();
            const auto c = CameraLinkCellsUI::cell(doc.settings, sheetLink(row), row, column);
            return c ? linkSheetText(c->text) : QString();
        },
        [this, alive = lifetime()](SettingsTableView& t, int row, const std::string& column,
                                   QWidget* reusable) -> QWidget* {
            return alive.expired() ? reusable : linkSheetCell(t, row, column, reusable);
        },
        QString());
    table->setObjectName("clTable");
    table->setAlternatingRowColors(false);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->horizontalHeader()->setFont(Plate::capsAttributes(9, Plate::inkFaint(), 1.2).font);
    // 300 points at the usual text scale; a larger one grows it, as its rows
    // grow, rather than leave two rows in view.
    const double grow = std::max(1.0, Plate::scale() / 1.25);
    table->setMinimumHeight(grow > 1 ? int(std::lround(CameraLinkSheet::tableHeight * grow))
                                     : int(Plate::rowPitch() * 3));
    table->setMaximumHeight(int(std::lround(CameraLinkSheet::tableHeight * grow)));
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    clTable = table;
    column->addWidget(table, 1);

    const auto button = [this](const CameraLinkSheet::Button& b, void (DeviceTables::*action)()) {
        auto* made = new PlateButton(QString::fromUtf8(b.title));
        made->setObjectName(b.name);
        made->setToolTip(SettingsLayout::plainTip(b.tip));
        // Return is Done's alone, wherever the focus is.
        made->setAutoDefault(false);
        QObject::connect(made, &QAbstractButton::clicked, made, [this, alive = lifetime(), action] {
            if (!alive.expired()) (this->*action)();
        });
        return made;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(button(CameraLinkSheet::addButton, &DeviceTables::addCameraLink));
    row->addWidget(button(CameraLinkSheet::fullButton, &DeviceTables::addFullPersonality));
    row->addWidget(button(CameraLinkSheet::removeButton, &DeviceTables::removeCameraLink));
    row->addStretch(1);
    row->addWidget(button(CameraLinkSheet::doneButton, &DeviceTables::closeLinkSheet));
    column->addLayout(row);
    return content;
}

void DeviceTables::reloadLinkSheet() {
    sheetLinkIndices = CameraLinkSheet::sheetLinkIndices(doc.settings, linkSheetCamera);
    if (clTable) clTable->reload();
    if (camTable) camTable->reload();
    if (linkSheetTitle)
        linkSheetTitle->setText(
            linkSheetText(CameraLinkSheet::linkSheetSummary(doc.settings, linkSheetCamera, sheetLinkIndices)));
}

void DeviceTables::closeLinkSheet() {
    QPointer<QDialog> sheet = linkSheet;
    // A field being typed in commits while its row still names its link.
    if (sheet && sheet->focusWidget()) sheet->focusWidget()->clearFocus();
    // A removal still asked about dies with the sheet, unanswered.
    if (QPointer<QMessageBox> question = linkRemoveQuestion) {
        linkRemoveQuestion = nullptr;
        question->deleteLater();
    }
    linkSheet = nullptr;
    clTable = nullptr;
    linkSheetTitle = nullptr;
    linkSheetCamera.reset();
    sheetLinkIndices.clear();
    if (sheet) {
        // Escape or the window system may have ended it already.
        if (sheet->isVisible()) sheet->done(QDialog::Accepted);
        sheet->deleteLater();
    }
    if (camTable) camTable->reload();
    reloadCues();
    // The camera clients' endpoints follow the links.
    applySettings();
    // What waited for the sheet (a rebuild of the window) runs once the
    // handler of this button or key has returned: it may take the window
    // the sheet hung on.
    QMetaObject::invokeMethod(
        qApp,
        [this, alive = lifetime()] {
            if (!alive.expired() && !linkSheet) linkSheetEnded();
        },
        Qt::QueuedConnection);
}
