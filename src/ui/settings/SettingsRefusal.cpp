// A refused entry said where the operator is looking: the FAULT row for the
// record, and an alert over the window that holds the field.
//
// The alert opens in a turn of its own, never inside the event that ended
// the edit. Opening it makes the alert's window and blocks the window under
// it: done inside a field's focus-out, that is the press on a tab or a
// button that took the focus, and the release that would finish that click
// would be dropped by the newly blocked window. So the row and the field's
// value in force come at once, and the alert once no mouse button is held:
// the click ends where it was aimed, messages queued meanwhile are handled
// first, and then the alert shows.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/PlateAlert.h"
#include "ui/settings/EntryRefusal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// Answered, or given up for another before it opened: it never opens again.
constexpr const char* kSettled = "refusalSettled";
bool settled(const QMessageBox* alert) { return alert->property(kSettled).toBool(); }
void settle(QMessageBox* alert) { alert->setProperty(kSettled, true); }

// The alert's window is made in one turn and shown in the next: each is a
// part of the work a cue arriving meanwhile waits for.
// Deleted at the next turn, opened or not: one that never opened is not
// deleted by its closing, and a deferred delete asked for outside any event
// waits for an event loop to be entered.
void dropAlert(QMessageBox* alert) {
    settle(alert);
    QTimer::singleShot(0, qApp, [gone = QPointer<QMessageBox>(alert)] { delete gone.data(); });
}

void openOnNextTurn(QMessageBox* alert) {
    QTimer::singleShot(0, alert, [alert] {
        if (settled(alert) || alert->isVisible()) return;
        (void)alert->winId();
        QTimer::singleShot(0, alert, [alert] {
            if (!settled(alert) && !alert->isVisible()) alert->open();
        });
    });
}

// Opens the alert after the input that is under way: at the next turn when
// no mouse button is held, else at the first input event once none is. It
// goes with the alert, which may be answered or closed before it opens.
class OpenWhenHandsFree : public QObject {
public:
    explicit OpenWhenHandsFree(QMessageBox* alert) : QObject(alert), alert_(alert) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton) {
            openOnNextTurn(alert);
            deleteLater();
            return;
        }
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (done_ || !event->isInputEvent() || QGuiApplication::mouseButtons() != Qt::NoButton) return false;
        // The release is delivered before the alert opens: it ends the click.
        done_ = true;
        qApp->removeEventFilter(this);
        if (alert_) openOnNextTurn(alert_);
        deleteLater();
        return false;
    }

private:
    QPointer<QMessageBox> alert_;
    bool done_ = false;
};

}  // namespace

void SettingsPage::refuseEntry(QWidget* near, const std::string& source, const std::string& fault) {
    addRow(source, "FAULT", fault);
    QWidget* host = near ? near->window() : settingsView ? settingsView->window() : nullptr;
    if (!host || !host->isVisible()) return;
    // An alert shown, or still to open, over this window takes the refusal.
    if (settingsRefusal && settingsRefusal->parentWidget() == host && !settled(settingsRefusal)) {
        refusalFaults.push_back(fault);
        // Its reason stays plain text, as it was dressed.
        settingsRefusal->setInformativeText(QString::fromStdString(EntryRefusal::alertText(refusalFaults)));
        return;
    }
    // A refusal on another window (the link sheet, the main window) takes
    // over: the old alert's words are in the Monitor.
    if (settingsRefusal) {
        settle(settingsRefusal);
        settingsRefusal->close();
        dropAlert(settingsRefusal);
    }
    refusalFaults = {fault};
    auto* alert = new QMessageBox(host);
    alert->setObjectName("settingsRefusal");
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle("Parlane");
    alert->setText(QString::fromStdString(EntryRefusal::alertTitle));
    alert->setInformativeText(QString::fromStdString(EntryRefusal::alertText(refusalFaults)));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    PlateAlert::dress(alert);
    QObject::connect(alert, &QDialog::finished, alert, [alert] { dropAlert(alert); });
    settingsRefusal = alert;
    new OpenWhenHandsFree(alert);
}
