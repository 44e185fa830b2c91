/*
 * Resolves a stored link against its row of the parameter table, looked up afresh on each call, so
 * a changed `param` takes effect at once and an unknown id leads to a fallback instead of a
 * failure. The link's own bounds take precedence over the row's.
 */
#include "model/CameraLink.h"

#include "model/CameraParams.h"

namespace {
constexpr const char* kNone = "—";
}

const CameraParam* CameraLink::parameter() const { return CameraParams::find(param); }

double CameraLink::effLo() const {
    if (lo) return *lo;
    const CameraParam* p = parameter();
    return p ? p->lo : 0;
}

double CameraLink::effHi() const {
    if (hi) return *hi;
    const CameraParam* p = parameter();
    return p ? p->hi : 1;
}

bool CameraLink::valid() const { return parameter() != nullptr && channel >= 1 && channel <= 512; }

bool CameraLink::isScaled() const {
    const CameraParam* p = parameter();
    // The comparison is exact and on effective bounds, so a link that stores the row's own numbers
    // explicitly still counts as unscaled.
    return p && (effLo() != p->lo || effHi() != p->hi);
}

std::optional<double> CameraLink::value(int level) const {
    const CameraParam* p = parameter();
    if (!p) return std::nullopt;
    return p->value(level, effLo(), effHi());
}

std::string CameraLink::lostText() const {
    const CameraParam* p = parameter();
    if (!p) return kNone;
    if (!onLost) return "hold";
    return p->text(*onLost);
}

std::string CameraLink::scaleText() const {
    const CameraParam* p = parameter();
    if (!p) return kNone;
    return p->text(effLo()) + " \u2026 " + p->text(effHi());
}
