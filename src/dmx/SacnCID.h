#pragma once
// This installation's sACN CID: 16 random bytes made once and kept in the
// user's defaults, so every packet of every launch names the same source.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace SacnCID {

using CID = std::array<std::uint8_t, 16>;

inline constexpr const char* key = "Parlane.sacnCID";

// The CID a stored value holds: only an array of exactly 16 integers counts,
// each taken as its low 8 bits.
std::optional<CID> read(const nlohmann::json& stored);

// 16 bytes from the system's random source (no UUID version or variant).
CID make();

// The stored CID, or a new one, stored, when there is none that reads.
CID settle(platform::UserDefaults& defaults);

} // namespace SacnCID
