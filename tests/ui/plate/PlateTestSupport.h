#pragma once
// Helpers for the plate kit's tests: a defaults store of each test's own,
// so the plate's mode and scale come from the test, and the grabs saved for
// review under the build folder.
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateStyle.h"

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace platetest {

// The store the plate reads between tests, so it never reads the real
// user's defaults nor a store a finished test has taken away.
class IdleStore : public ::testing::Environment {
public:
    void SetUp() override {
        store = std::make_unique<platform::UserDefaults>(dir.path() / "idle.json");
        Plate::useDefaults(*store);
        Plate::applyStyle();  // as the program runs
    }
    testsupport::TempDir dir;
    std::unique_ptr<platform::UserDefaults> store;
};
inline IdleStore* const idle = static_cast<IdleStore*>(::testing::AddGlobalTestEnvironment(new IdleStore));

// A test's own defaults: the plate reads them afresh (nothing cached).
struct Store {
    testsupport::TempDir dir;
    platform::UserDefaults defaults{dir.path() / "defaults.json"};
    Store() { Plate::useDefaults(defaults); }
    ~Store() { Plate::useDefaults(*idle->store); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
};

// A fixture at a chosen mode and scale.
struct Plated : ::testing::Test {
    Store store;
    void look(Plate::Mode mode, double scale) {
        Plate::setMode(mode);
        Plate::setScale(scale);
    }
};

inline std::filesystem::path grabDir() {
    auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "plate";
    std::filesystem::create_directories(dir);
    return dir;
}

inline QImage grabOf(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

inline void saveGrab(QWidget& w, const std::string& name) {
    const auto path = grabDir() / name;
    EXPECT_TRUE(grabOf(w).save(QString::fromStdString(path.string()))) << path;
}

// The colour a translucent colour makes over an opaque one.
inline QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    auto mix = [a](double t, double u) { return static_cast<int>(std::lround((t * a + u * (1 - a)) * 255)); };
    return QColor(mix(top.redF(), under.redF()), mix(top.greenF(), under.greenF()), mix(top.blueF(), under.blueF()));
}

// The pointer comes into a widget, near its top-left corner.
inline void pointerEnters(QWidget* w) {
    const QPointF inside(2, 2);
    QEnterEvent enter(inside, w->mapTo(w->window(), inside), w->mapToGlobal(inside));
    QApplication::sendEvent(w, &enter);
}

// Colours equal within one step per channel (blending rounds).
inline bool near(const QColor& a, const QColor& b, int tolerance = 1) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline std::string hex(const QColor& c) { return c.name(QColor::HexRgb).toStdString(); }

// How far apart two colours are: the steps between them, summed over the
// three channels. A grab's check that one thing stands apart from another.
inline int apart(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace platetest
