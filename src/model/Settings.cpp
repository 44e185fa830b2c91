/*
 * Turns stored settings into the values the program runs on, clamping numbers and choosing the
 * Videohub list, while the stored fields stay as they were. The hub list falls back from the
 * show's own to a single legacy hub, then to none.
 */
#include "model/Settings.h"

#include <algorithm>
#include <utility>

std::optional<int> Settings::effMSCOutDeviceID() const {
    if (!mscOutDeviceID) return std::nullopt;
    // Clamped while still 64-bit, so the cast to int cannot wrap: a stored 300 gives 127.
    return static_cast<int>(std::clamp<std::int64_t>(*mscOutDeviceID, 0, MSCAddress::maxID));
}

int Settings::effMSCOutFormat() const {
    return static_cast<int>(std::clamp<std::int64_t>(mscOutFormat.value_or(defaultMSCOutFormat), 0, MSCAddress::maxID));
}

std::int64_t Settings::effBackupKeep() const {
    return std::max<std::int64_t>(backupKeep.value_or(defaultBackupKeep), 1);
}

std::optional<VideohubDef> Settings::legacyVideohub() const {
    if (listsVideohubs() || !videohubEnabled || videohubHost.empty()) return std::nullopt;
    VideohubDef legacy;
    legacy.name = std::string(legacyVideohubName);
    legacy.host = videohubHost;
    return legacy;
}

std::vector<VideohubDef> Settings::effVideohubs() const {
    if (listsVideohubs()) return *videohubs;
    if (auto legacy = legacyVideohub()) return {std::move(*legacy)};
    return {};
}

std::int64_t Settings::effDebounceMs() const {
    return std::max<std::int64_t>(debounceMs.value_or(defaultDebounceMs), 0);
}
