// What the camera-link sheet's buttons and pop-ups and the cue table's
// camera switches do: each edit goes through the plain decisions of
// CameraLinkSheet, then the show is saved and applied and the sheet and the
// cue table show it. A row or tag that no longer names a link does nothing.
#include "ui/settings/DeviceTables.h"

#include "orchestration/CameraLinkSheet.h"
#include "ui/editor/TriggerControls.h"
#include "ui/plate/PlateAlert.h"
#include "ui/settings/SettingsTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

void linkSheetWrite(DeviceTables& part, const CameraLinkSheet::Row& row) {
    part.addRow("\u2014", row.proto, row.message);
}

}  // namespace

void DeviceTables::linkSheetStored() {
    persist();
    applySettings();
    reloadLinkSheet();
    reloadCues();
}

void DeviceTables::cameraLinkPicked(QComboBox* popup) {
    if (!popup) return;
    bool ok = false;
    const int row = popup->property("tag").toInt(&ok);
    const QVariant data = popup->currentData();
    if (!ok || !data.isValid()) return;
    const std::string value = data.toString().toStdString();
    const auto picked = CameraLinkSheet::pick(doc.settings, sheetLink(row), popup->objectName().toStdString(), value,
                                              value == newPickItem, knownAliasNames());
    if (picked == CameraLinkSheet::Picked::nothing) return;
    if (picked == CameraLinkSheet::Picked::reloadOnly) {
        reloadLinkSheet();
        return;
    }
    linkSheetStored();
}

void DeviceTables::addCameraLink() {
    if (!CameraLinkSheet::addLink(doc.settings, linkSheetCamera, knownAliasNames())) return;
    linkSheetStored();
}

void DeviceTables::addFullPersonality() {
    const auto row = CameraLinkSheet::addFullPersonality(doc.settings, linkSheetCamera, knownAliasNames());
    if (!row) return;
    if (row->proto != "FAULT") linkSheetStored();
    linkSheetWrite(*this, *row);
}

void DeviceTables::removeCameraLink() {
    // One question at a time, on the sheet it is about.
    if (!linkSheet || !clTable || linkRemoveQuestion) return;
    const auto question = CameraLinkSheet::removeQuestion(doc.settings, sheetLink(clTable->selectedRow()));
    if (!question) return;
    auto* box = new QMessageBox(linkSheet);
    box->setObjectName("linkRemoveQuestion");
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QString::fromStdString(question->caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(question->message));
    box->setInformativeText(QString::fromStdString(question->note));
    QAbstractButton* remove =
        box->addButton(QString::fromStdString(question->confirmTitle), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    PlateAlert::dress(box);
    linkRemoveQuestion = box;
    const QPointer<QMessageBox> thisBox(box);
    const QPointer<QAbstractButton> confirm(remove);
    QObject::connect(box, &QDialog::finished, box, [this, alive = lifetime(), thisBox, confirm, question = *question] {
        if (alive.expired() || !thisBox) return;
        const bool removing = confirm && thisBox->clickedButton() == confirm && linkRemoveQuestion == thisBox;
        if (linkRemoveQuestion == thisBox) linkRemoveQuestion = nullptr;
        thisBox->deleteLater();
        // By the link's identity: whatever moved in the list meanwhile, no
        // other link goes, and none when it has gone already.
        if (!removing || !CameraLinkSheet::removeLink(doc.settings, question.link)) return;
        linkSheetStored();
        addRow("\u2014", "system", question.removedRow);
    });
    box->open();
}

void DeviceTables::toggleCameraLink(int link, bool on) {
    const auto row = CameraLinkSheet::setLinkEnabled(doc.settings, link, on);
    if (!row) return;
    linkSheetWrite(*this, *row);
    linkSheetStored();
}

void DeviceTables::toggleCameraGroup(int row, bool on) {
    if (row < 0 || std::size_t(row) >= cueDisplayRows.size()) return;
    const auto* header = std::get_if<cuerow::CameraHeader>(&cueDisplayRows[std::size_t(row)]);
    if (!header) return;
    const std::string camera = header->camera;
    const auto written = CameraLinkSheet::setCameraEnabled(doc.settings, camera, on);
    if (!written) return;
    linkSheetWrite(*this, *written);
    linkSheetStored();
}
