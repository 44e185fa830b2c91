#pragma once
// The operator's desk on the test's own X server: a window manager
// (openbox) as a desktop has one, input as the operator gives it (xdotool,
// whose events reach the server through XTEST and go to whatever window the
// server and the window manager say), and the pixels the server shows,
// read back from the server itself (GetImage), not painted again by the
// program.
#include "support/TestSupport.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace xdesk {

// A connection of the test's own to the display named by DISPLAY.
class Connection {
public:
    Connection() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    // Whether a window manager says it manages the screen: it names its
    // check window on the root.
    bool managed() const {
        auto atom = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 1, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr), &std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE) return false;
        auto prop = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        return prop && xcb_get_property_value_length(prop.get()) == 4;
    }

    // The window the window manager says is active (_NET_ACTIVE_WINDOW on
    // the root), and the one the server sends the keys to: the keyboard is
    // settled on a window when both name it.
    xcb_window_t wmActive() const {
        auto atom = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 1, 18, "_NET_ACTIVE_WINDOW"), nullptr), &std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE) return XCB_NONE;
        auto prop = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        if (!prop || xcb_get_property_value_length(prop.get()) != 4) return XCB_NONE;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(prop.get()));
    }
    xcb_window_t keyboardFocus() const {
        auto focus = std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)>(
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr), &std::free);
        return focus ? focus->focus : XCB_NONE;
    }
    bool keyboardOn(xcb_window_t window) const { return wmActive() == window && keyboardFocus() == window; }

    // What the server shows in `area` of the window (the whole of it when
    // `area` is empty), as 32-bit RGB; a null image when the server gave
    // none or the window is not 24 or 32 bits deep.
    QImage pixels(xcb_window_t window, QRect area = {}) const {
        if (area.isEmpty()) {
            auto geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr), &std::free);
            if (!geometry) return {};
            area = QRect(0, 0, geometry->width, geometry->height);
        }
        auto image = std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)>(
            xcb_get_image_reply(
                c_,
                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(area.x()), std::int16_t(area.y()),
                              std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
                nullptr),
            &std::free);
        if (!image || (image->depth != 24 && image->depth != 32)) return {};
        const int length = xcb_get_image_data_length(image.get());
        if (length < area.width() * area.height() * 4) return {};
        return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), area.width() * 4,
                      QImage::Format_RGB32)
            .copy();
    }

private:
    xcb_connection_t* c_;
};

// openbox on this display for as long as it lives; up() once it manages
// the screen.
class WindowManager {
public:
    WindowManager() {
        process_.start("openbox", {"--sm-disable"});
        Connection x;
        up_ = process_.waitForStarted(int(testsupport::patience.count())) && x.ok() &&
              testsupport::waitUntil([&] { return x.managed(); });
    }
    ~WindowManager() {
        process_.terminate();
        if (!process_.waitForFinished(int(testsupport::patience.count()))) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool up() const { return up_; }
    std::string errors() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
    bool up_ = false;
};

// Runs xdotool with these arguments; whether it did what it was asked.
inline bool xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    return p.waitForFinished(int(testsupport::patience.count())) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

// The pointer to `at` on the screen and a click of its first button there.
inline bool clickAt(QPoint at) {
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({"click", "1"});
}

// Keys by their X names ("Return", "Tab", "Escape").
inline bool key(const QString& name) { return xdotool({"key", name}); }

// Text as typed on the keyboard.
inline bool type(const QString& text) { return xdotool({"type", text}); }

// Pixels of `picture` inside `area` that stand apart from `ground`: the
// ink of a text drawn there.
inline int inkIn(const QImage& picture, const QRect& area, QColor ground) {
    int ink = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int d = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                          std::abs(c.blue() - ground.blue());
            ink += d > 96;
        }
    return ink;
}

}  // namespace xdesk
