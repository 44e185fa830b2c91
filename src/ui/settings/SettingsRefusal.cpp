// A refused entry said where the operator is looking: the FAULT row for the
// record, and an alert over the window that holds the field.
#include "ui/settings/SettingsPage.h"

#include "ui/settings/EntryRefusal.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

namespace {

// The typed text is quoted in the reason: shown as typed, never as markup.
// The message box sets its own format on its headline alone.
void refusalWordsPlain(QMessageBox* alert) {
    alert->setTextFormat(Qt::PlainText);
    if (auto* words = alert->findChild<QLabel*>("qt_msgbox_informativelabel")) words->setTextFormat(Qt::PlainText);
}

}  // namespace

void SettingsPage::refuseEntry(QWidget* near, const std::string& source, const std::string& fault) {
    addRow(source, "FAULT", fault);
    QWidget* host = near ? near->window() : settingsView ? settingsView->window() : nullptr;
    if (!host || !host->isVisible()) return;
    if (settingsRefusal && settingsRefusal->isVisible() && settingsRefusal->parentWidget() == host) {
        refusalFaults.push_back(fault);
        settingsRefusal->setInformativeText(QString::fromStdString(EntryRefusal::alertText(refusalFaults)));
        refusalWordsPlain(settingsRefusal);
        return;
    }
    // A refusal on another window (the link sheet, the main window) takes
    // over: the old alert's words are in the Monitor.
    if (settingsRefusal) settingsRefusal->close();
    refusalFaults = {fault};
    auto* alert = new QMessageBox(host);
    alert->setObjectName("settingsRefusal");
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle("Parlane");
    alert->setText(QString::fromStdString(EntryRefusal::alertTitle));
    alert->setInformativeText(QString::fromStdString(EntryRefusal::alertText(refusalFaults)));
    refusalWordsPlain(alert);
    // Wide enough that a reason reads in a few long lines, not a column
    // that breaks a range such as 1–65535 in two.
    if (auto* grid = qobject_cast<QGridLayout*>(alert->layout()))
        grid->addItem(new QSpacerItem(alert->fontMetrics().averageCharWidth() * 44, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    settingsRefusal = alert;
    alert->open();
}
