/*
 * Gathers the live facts from Qt (screen, frame, parent) and hands them to ScreenFit, then applies
 * the answer to the widget. The opening calls work with whatever frame is known at that moment,
 * which may be an assumption; keepInside measures again once the window is visible and moves it
 * only if it no longer fits. GrowthWatch repeats that check after resizes.
 */
#include "ui/plate/WindowPlacement.h"

#include "ui/plate/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

namespace {

QScreen* screenFor(const QWidget* window) {
    if (const QWidget* parent = window->parentWidget()) {
        if (QScreen* screen = parent->window()->screen()) return screen;
    }
    if (QScreen* screen = window->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

// Whether the window system draws frames around windows: an X or Wayland
// desktop does; an offscreen or framebuffer display draws none.
bool framesWindows() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

QMargins knownFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    // Before the native window exists there is no handle, and null margins then stand for a frame
    // not yet known.
    return handle ? handle->frameMargins() : QMargins();
}

// The rectangle over which a window is centred: its parent window's
// contents, else the available area.
QRect overFor(const QWidget* window, const QRect& available) {
    if (const QWidget* parent = window->parentWidget()) {
        const QWidget* top = parent->window();
        // A hidden parent's geometry says nothing about what the operator sees, so the available
        // area is used instead.
        if (top->isVisible()) return top->geometry();
    }
    return available;
}

// Takes the contents' rectangle without the frame, as setGeometry does. Equal minimum and maximum
// sizes would hold the window at its old size, so they are changed before the geometry is set.
void place(QWidget* window, const QRect& contents) {
    // A window the operator cannot resize is still made to fit the room.
    if (window->minimumSize() == window->maximumSize() && window->size() != contents.size())
        window->setFixedSize(contents.size());
    window->setGeometry(contents);
}

// Owned by the window it watches, so it goes with the window, and a check still queued on it is
// then dropped.
class GrowthWatch : public QObject {
public:
    explicit GrowthWatch(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A burst of resizes queues one check, which sees the final size.
        if (watched == window_ && event->type() == QEvent::Resize && !queued_) {
            queued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the check, so that a resize made by keepInside itself can
                    // queue another.
                    queued_ = false;
                    keepInside(window_);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    bool queued_ = false;
};

} // namespace

QRect availableFor(const QWidget* window) {
    const QScreen* screen = screenFor(window);
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frameOf(const QWidget* window) {
    if (const QMargins own = knownFrame(window); !own.isNull()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()) continue;
        const Qt::WindowType type = other->windowType();
        // Popups, tooltips and other window types are passed over, as their frames can differ from
        // an ordinary window's.
        if (type != Qt::Window && type != Qt::Dialog) continue;
        if (const QMargins theirs = knownFrame(other); !theirs.isNull()) return theirs;
    }
    return ScreenFit::frame({}, framesWindows());
}

QSize roomFor(const QWidget* window) {
    const QRect available = availableFor(window);
    // An unknown screen means no limit, not a room of zero size.
    if (available.isEmpty()) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return ScreenFit::room(available, frameOf(window)).size();
}

void open(QWidget* window, QSize wanted) {
    const QRect available = availableFor(window);
    place(window, ScreenFit::centred(wanted, overFor(window, available), available, frameOf(window)));
}

void openAt(QWidget* window, QSize wanted, QPoint frameTopLeft) {
    const QRect available = availableFor(window);
    const QMargins frame = frameOf(window);
    const QRect contents(frameTopLeft + QPoint(frame.left(), frame.top()), wanted);
    const QRect fitted = ScreenFit::inside(contents, available, frame);
    // With margins of 8 left and 48 above, a frame asked at (100, 100) puts the contents at (108,
    // 148). If fitting changes nothing, move() gets (100, 100), because it positions the frame and
    // setGeometry the contents.
    if (fitted != contents) return place(window, fitted);
    // Where it was asked: placed by its frame, as the window system will
    // place it once the frame is known.
    window->resize(wanted);
    window->move(frameTopLeft);
}

void keepInside(QWidget* window) {
    if (!window || !window->isVisible()) return;
    const QRect available = availableFor(window);
    const QMargins frame = frameOf(window);
    const QRect contents = window->geometry();
    if (ScreenFit::fits(contents, available, frame)) return;
    place(window, ScreenFit::inside(contents, available, frame));
}

void keepInsideAsItGrows(QWidget* window) {
    if (window) new GrowthWatch(window);
}

} // namespace WindowPlacement
