#include "shell/SheetShade.h"

#include "shell/GateKeys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The window a window was opened on, as the toolkit reads it.
const QWidget* openedOn(const QWidget* top) {
    return top->parentWidget() ? top->parentWidget()->window() : nullptr;
}

bool isOrOpenedFrom(const QWidget* top, const QWidget* over) {
    for (const QWidget* w = top; w; w = openedOn(w))
        if (w == over) return true;
    return false;
}

bool input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::Shortcut:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

SheetShade::SheetShade(std::function<bool(const QWidget*)> passes) : passes_(std::move(passes)) {}

bool SheetShade::shades(const QWidget* modal, const QWidget* top) {
    // A modal window does not shade itself nor what was opened from it.
    if (isOrOpenedFrom(top, modal)) return false;
    if (modal->windowModality() == Qt::ApplicationModal) return true;
    // A window-modal one shades the windows of its line: what it was
    // opened on, and everything opened from those.
    for (const QWidget* on = openedOn(modal); on; on = openedOn(on))
        if (isOrOpenedFrom(top, on)) return true;
    return false;
}

bool SheetShade::shaded(const QWidget* top) const {
    if (!top) return false;
    // Pop-ups (menus, a pop-up's list) are never shaded, nor the tray's icon
    // where the tray is a window of this program: the tray's gate row is
    // reached through it.
    if (top->windowType() == Qt::Popup || top->inherits("QSystemTrayIconSys")) return false;
    for (const auto& modal : shown_) {
        if (!modal || !modal->isVisible() || modal->windowModality() == Qt::NonModal) continue;
        // What was opened from the latest modal window is above it: nothing
        // shown before shades it.
        if (isOrOpenedFrom(top, modal)) return false;
        if (shades(modal, top)) return true;
    }
    return false;
}

QWidget* SheetShade::keyHolder(const QWidget* top) const {
    if (!shaded(top)) return nullptr;
    for (const auto& modal : shown_) {
        if (!modal || !modal->isVisible() || modal->windowModality() == Qt::NonModal || modal == top) continue;
        // A sheet with an alert over it hands the keyboard on to the alert.
        if (shaded(modal)) continue;
        if (shades(modal, top)) return modal;
    }
    return nullptr;
}

void SheetShade::settleKeyboardLater() {
    if (settleQueued_) return;
    settleQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { settleKeyboard(); }, Qt::QueuedConnection);
}

void SheetShade::settleKeyboard() {
    settleQueued_ = false;
    // A menu opened on the window (its menu bar takes the click) has the
    // keyboard until it closes; its closing settles again.
    if (QApplication::activePopupWidget()) return;
    QWidget* holder = keyHolder(QApplication::activeWindow());
    if (holder) holder->activateWindow();
}

void SheetShade::noteShown(QWidget* top) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [top](const auto& w) { return !w || w == top; }),
                 shown_.end());
    shown_.insert(shown_.begin(), top);
    // Sent just before the window shows: the toolkit is told it is modeless
    // before it would begin to block the others.
    if (top->windowModality() != Qt::NonModal)
        if (QWindow* handle = top->windowHandle()) handle->setModality(Qt::NonModal);
}

QWidget* SheetShade::topOf(QObject* watched) const {
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window();
    if (qobject_cast<QShortcut*>(watched))
        if (auto* owner = qobject_cast<QWidget*>(watched->parent())) return owner->window();
    if (auto* handle = qobject_cast<QWindow*>(watched))
        for (const auto& w : shown_)
            if (w && w->windowHandle() == handle) return w;
    return nullptr;
}

bool SheetShade::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            if (type == QEvent::Show) {
                noteShown(widget);
            } else {
                shown_.erase(std::remove(shown_.begin(), shown_.end(), widget), shown_.end());
                if (widget->windowType() == Qt::Popup) settleKeyboardLater();
            }
        }
        return false;
    }
    if (type == QEvent::WindowActivate) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && shaded(widget)) settleKeyboardLater();
        return false;
    }
    if (!input(type)) return false;
    return dropped(watched, event);
}

bool SheetShade::dropped(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // What the program sends itself is not the operator's input.
    if (type != QEvent::Shortcut && !event->spontaneous()) return false;
    QWidget* top = topOf(watched);
    if (!top || !shaded(top)) {
        if (type == QEvent::MouseButtonRelease) pressPassed_ = false;
        return false;
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return !GateKeys::command(key) && !GateKeys::modifierOnly(key);
    }
    // On the window itself, before the toolkit finds the control under the
    // pointer (and gives it the focus): only a press on a control that
    // passes goes on, and the moves and the release that end it.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                    type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool on = passes_(top->childAt(mouse->position().toPoint()));
        if (type == QEvent::MouseButtonRelease) return !std::exchange(pressPassed_, false) && !on;
        if (type == QEvent::MouseMove) return mouse->buttons() != Qt::NoButton && !pressPassed_;
        pressPassed_ = on;
        return !on;
    }
    if (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) return false;
    return !widget || !passes_(widget);
}
