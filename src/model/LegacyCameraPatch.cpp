/*
 * Expands a stored patch into one CameraLink per usable row; without rows, the table in
 * CameraParams supplies them, each entry's index serving as its offset.
 */
#include "model/LegacyCameraPatch.h"

#include "model/CameraParams.h"

std::vector<CameraLink> LegacyCameraPatch::links() const {
    std::vector<Row> defaults;
    if (!rows) {
        const auto& table = CameraParams::all();
        for (std::size_t i = 0; i < table.size(); ++i) {
            defaults.push_back(Row{table[i].id, static_cast<std::int64_t>(i), std::nullopt});
        }
    }
    const std::vector<Row>& use = rows ? *rows : defaults;

    std::vector<CameraLink> out;
    for (const auto& row : use) {
        std::int64_t ch = 0;
        // With start 510, offset 2 gives channel 512 and is kept; offset 3 gives 513 and is
        // skipped.
        if (__builtin_add_overflow(start, row.offset, &ch) || ch < 1 || ch > 512) continue;
        CameraLink link;
        link.camera = camera;
        link.param = row.param;
        link.slot = slot;
        link.channel = ch;
        if (!(effEnabled() && row.effEnabled())) link.enabled = false;
        out.push_back(std::move(link));
    }
    return out;
}
