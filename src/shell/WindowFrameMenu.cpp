// The main menu. A menu bar here belongs to a window, and the window is
// built again whenever the text scale, the mode or the show changes; the
// menus themselves are made once, before any window, and every window build
// shows those same menus. Their keys are application-wide, so they act from
// any tab and any part of the window, and once, however often it was built.
#include "shell/WindowFrame.h"

#include "shell/BuildInfo.h"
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
// gate's keys act from anywhere: every field is refused exactly those.
class KeysBeforeFields : public QObject {
public:
    KeysBeforeFields() {
        for (const auto& key : MainMenuPlan::keysBeforeFields())
            keys_.push_back(QKeySequence(QString::fromStdString(key), QKeySequence::PortableText));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
            for (const auto& k : keys_) {
                if (k != pressed) continue;
                key->ignore();  // not the field's: the menu's shortcut runs
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QKeySequence> keys_;
};

}  // namespace

void WindowFrame::setupMenu() {
    if (!mainMenus.empty()) return;
    keysBeforeFields = std::make_unique<KeysBeforeFields>();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(keysBeforeFields.get());
    using MainMenuPlan::Command;
    for (const auto& spec : MainMenuPlan::menus()) {
        auto menu = std::make_unique<QMenu>(QString::fromStdString(spec.title));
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
            QObject::connect(a, &QAction::triggered, menu.get(), [this, alive = lifetime(), c = item.command] {
                if (alive.expired()) return;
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
