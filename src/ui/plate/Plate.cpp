// The plate's mode and text scale, read once from the defaults store, and
// the sizes derived from the scale on every call.
#include "ui/plate/Plate.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Plate {

namespace {

// The plate keeps its own handle on the store's file: the store it was
// pointed at (a test's, an application object's) may go before the process
// does.
std::unique_ptr<platform::UserDefaults> ownStore;
platform::UserDefaults* store = nullptr;
bool unread = true;  // the file has not been read since the plate was pointed at it
std::optional<Mode> heldMode;
std::optional<double> heldScale;

platform::UserDefaults& defaults() {
    if (!store) store = &platform::UserDefaults::standard();
    if (unread) {
        store->reload();
        unread = false;
    }
    return *store;
}

} // namespace

std::string rawValue(Mode mode) { return mode == Mode::day ? "day" : "night"; }

Mode modeFromStored(const std::optional<nlohmann::json>& stored) {
    if (stored && stored->is_string() && stored->get<std::string>() == "day") return Mode::day;
    return Mode::night;
}

double scaleFromStored(const std::optional<nlohmann::json>& stored) {
    if (!stored || !stored->is_number()) return 0;
    return stored->get<double>();
}

double effectiveScale(double held) {
    if (!std::isfinite(held) || held <= 0) return defaultScale;
    return std::clamp(held, minScale, maxScale);
}

bool isLarge(double scale) { return scale >= 1.5; }

double fontSizeAt(double points, double scale) {
    const double size = points * scale;
    if (!std::isfinite(size) || size < 1) return 12;
    return std::min(size, 200.0);
}

double colWAt(double width, double scale) {
    if (!isLarge(scale)) return width;
    return std::max(48.0, 48.0 * std::round(width * 1.4 / 48.0));
}

void useDefaults(platform::UserDefaults& s) {
    ownStore = std::make_unique<platform::UserDefaults>(s.path());
    store = ownStore.get();
    unread = true;
    heldMode.reset();
    heldScale.reset();
}

Mode mode() {
    if (!heldMode) heldMode = modeFromStored(defaults().value(modeKey));
    return *heldMode;
}

void setMode(Mode m) {
    defaults().setValue(modeKey, rawValue(m));
    heldMode = m;
}

double scale() {
    if (!heldScale) heldScale = scaleFromStored(defaults().value(scaleKey));
    return effectiveScale(*heldScale);
}

void setScale(double value) {
    defaults().setValue(scaleKey, value);
    heldScale = value;
}

bool large() { return isLarge(scale()); }
double fontSize(double points) { return fontSizeAt(points, scale()); }
double gridStep() { return large() ? 48 : 24; }
double rowPitch() { return large() ? 48 : 24; }
double ctrlH() { return large() ? 36 : 26; }
double chipH() { return large() ? 30 : 22; }
double colW(double width) { return colWAt(width, scale()); }

std::string clockFull(platform::WallTime t) { return platform::formatLocalMillis(t); }
std::string clockRow(platform::WallTime t) { return platform::formatLocalMillis(t).substr(11); }
std::string clockShort(platform::WallTime t) { return platform::formatLocal(t, "%H:%M:%S"); }

} // namespace Plate
