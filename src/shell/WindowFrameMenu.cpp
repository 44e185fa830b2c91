// The main menu. A menu bar here belongs to a window, and the window is
// built again whenever the text scale, the mode or the show changes; the
// menus themselves are made once, before any window, and every window build
// shows those same menus. Their keys are application-wide, so they act from
// any tab and any part of the window, and once, however often it was built.
#include "shell/WindowFrame.h"

#include "shell/BuildInfo.h"
#include "shell/GateKeys.h"
#include "shell/MainMenuPlan.h"
#include "ui/plate/PlateField.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>

#include <functional>

namespace {

// Cut, Copy, Paste and Select All go to the field being edited, or to the
// nearest widget around it that knows the command; where none does,
// nothing happens.
void sendToFocus(const char* slot) {
    const QByteArray signature = QByteArray(slot) + "()";
    for (QObject* o = QApplication::focusWidget(); o; o = o->parent()) {
        if (o->metaObject()->indexOfMethod(signature.constData()) < 0) continue;
        QMetaObject::invokeMethod(o, slot);
        return;
    }
}

// A line edit claims Ctrl+E (end of line) before any menu sees it, and the
// gate would not answer while the find or a note field has the focus. The
// gate's keys act from anywhere: every field is refused exactly those. And
// where no menu bar of the program is on screen to take them (the window
// closed to the tray while the quit question or another dialog is up), the
// key no shortcut took switches the gate here.
class KeysBeforeFields : public QObject {
public:
    explicit KeysBeforeFields(std::function<void(MainMenuPlan::Command)> gate) : gate_(std::move(gate)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
            if (const auto command = GateKeys::command(static_cast<QKeyEvent*>(event))) {
                if (type == QEvent::KeyPress) gate_(*command);
                else event->ignore();  // not the field's: the menu's shortcut runs
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(MainMenuPlan::Command)> gate_;
};

}  // namespace

void WindowFrame::setupMenu() {
    if (!mainMenus.empty()) return;
    keysBeforeFields = std::make_unique<KeysBeforeFields>([this, alive = lifetime()](MainMenuPlan::Command c) {
        if (alive.expired()) return;
        if (c == MainMenuPlan::Command::enable) enableCmd();
        else disableCmd();
    });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(keysBeforeFields.get());
    using MainMenuPlan::Command;
    const auto gate = [](Command c) { return c == Command::enable || c == Command::disable; };
    for (const auto& spec : MainMenuPlan::menus()) {
        auto menu = std::make_unique<QMenu>(QString::fromStdString(spec.title));
        // Under a sheet only the gate's items act; the others are greyed
        // while the menu is open over it, and refused whichever way they
        // are reached.
        QObject::connect(menu.get(), &QMenu::aboutToShow, menu.get(),
                         [this, alive = lifetime(), m = menu.get(), spec, gate] {
                             if (alive.expired()) return;
                             const bool shaded = windowShaded();
                             const auto actions = m->actions();
                             for (std::size_t i = 0; i < spec.items.size() && i < std::size_t(actions.size()); ++i)
                                 actions[qsizetype(i)]->setEnabled(spec.items[i].enabled &&
                                                                  (!shaded || gate(spec.items[i].command)));
                         });
        QObject::connect(menu.get(), &QMenu::aboutToHide, menu.get(), [m = menu.get(), spec] {
            const auto actions = m->actions();
            for (std::size_t i = 0; i < spec.items.size() && i < std::size_t(actions.size()); ++i)
                actions[qsizetype(i)]->setEnabled(spec.items[i].enabled);
        });
        for (const auto& item : spec.items) {
            if (item.command == Command::separator) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromStdString(item.title));
            if (!item.key.empty()) {
                a->setShortcut(QKeySequence(QString::fromStdString(item.key), QKeySequence::PortableText));
                a->setShortcutContext(Qt::ApplicationShortcut);
            }
            a->setEnabled(item.enabled);
            if (!item.enabled) continue;
            QObject::connect(a, &QAction::triggered, menu.get(), [this, alive = lifetime(), c = item.command, gate] {
                if (alive.expired() || (!gate(c) && windowShaded())) return;
                switch (c) {
                    case Command::about:
                        showAbout();
                        break;
                    case Command::quit:
                        terminate();
                        break;
                    case Command::newDoc:
                        newDoc();
                        break;
                    case Command::universeWindow:
                        showUniverseWindow();
                        break;
                    case Command::gpioWindow:
                        showGPIOView();
                        break;
                    case Command::openDoc:
                        openDoc();
                        break;
                    case Command::saveDoc:
                        saveDoc();
                        break;
                    case Command::saveDocAs:
                        saveDocAs();
                        break;
                    case Command::enable:
                        enableCmd();
                        break;
                    case Command::disable:
                        disableCmd();
                        break;
                    case Command::cut:
                    case Command::copy:
                    case Command::paste:
                    case Command::selectAll:
                        sendToFocus(MainMenuPlan::editSlot(c));
                        break;
                    case Command::findInMonitor:
                        focusFind();
                        break;
                    case Command::manual:
                        openManual();
                        break;
                    case Command::quickReference:
                        showHelp();
                        break;
                    case Command::supportReport:
                        collectSupportReport();
                        break;
                    default:
                        break;  // greyed out: never picked
                }
            });
        }
        mainMenus.push_back(std::move(menu));
    }
}

void WindowFrame::installMenus(QMainWindow* w) {
    if (!w) return;
    QMenuBar* bar = w->menuBar();
    for (const auto& menu : mainMenus) bar->addMenu(menu.get());
}

void WindowFrame::showAbout() {
    // Not modal: the program goes on translating while it is open.
    if (!aboutBox) {
        auto* box = new QMessageBox(window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setWindowTitle("About Parlane");
        box->setIcon(QMessageBox::NoIcon);
        box->setTextFormat(Qt::PlainText);
        box->setText("Parlane");
        box->setInformativeText(QString::fromStdString("Version " + BuildInfo::shortVersion() + " (build " +
                                                       BuildInfo::buildNumber() + ")"));
        box->setStandardButtons(QMessageBox::Ok);
        aboutBox = box;
    }
    aboutBox->show();
    aboutBox->raise();
    aboutBox->activateWindow();
}

void WindowFrame::focusFind() {
    selectedTab = 0;
    tabChanged();
    if (filterField) filterField->setFocus(Qt::ShortcutFocusReason);
}
