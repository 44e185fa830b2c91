/*
 * Lays the settings table out on consecutive channels, making one link for each row that fits.
 */
#include "model/CameraPersonality.h"

#include "model/CameraParams.h"

namespace CameraPersonality {

std::vector<CameraLink> links(const std::string& camera, const std::string& slot, std::int64_t start) {
    std::vector<CameraLink> out;
    const auto& table = CameraParams::all();
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::int64_t ch = 0;
        // The overflow check covers a start near the 64-bit limit. A start of 500 keeps 13 rows,
        // up to channel 512; a start of -1 skips the first two.
        if (__builtin_add_overflow(start, static_cast<std::int64_t>(i), &ch) || ch < 1 || ch > 512) continue;
        CameraLink link;
        link.camera = camera;
        link.param = table[i].id;
        link.slot = slot;
        link.channel = ch;
        out.push_back(std::move(link));
    }
    return out;
}

} // namespace CameraPersonality
