/*
 * Builds the settings table once, on first use, and answers lookups by scanning it from the top.
 * Links store a row's id, and a row's index decides its channel in the default camera layout, so
 * both ids and row order must stay stable. `find` hands out pointers into the table, while
 * `fields` returns copies.
 */
#include "model/CameraParams.h"

namespace CameraParams {

namespace {

std::vector<CameraParam> makeTable() {
    std::vector<CameraParam> t = {
        {"gain", "Gain", "video/gain", "gain", -12, 36, 0, true, "dB"},
        {"wb", "White balance", "video/whiteBalance", "whiteBalance", 2500, 10000, 5600, true, "K"},
        {"tint", "Tint", "video/whiteBalanceTint", "whiteBalanceTint", -50, 50, 0, true, ""},
    };
    // The colour corrector's four-colour endpoints share one layout.
    struct Group { const char* id; const char* label; const char* endpoint; double lo, hi, neutral; };
    const Group groups[] = {
        {"lift", "Lift", "colorCorrection/lift", -1, 1, 0},
        {"gamma", "Gamma", "colorCorrection/gamma", -4, 4, 0},
        {"ccgain", "CC gain", "colorCorrection/gain", 0, 16, 1},
        {"offset", "Offset", "colorCorrection/offset", -8, 8, 0},
    };
    struct Member { const char* suffix; const char* label; const char* field; };
    const Member members[] = {{"r", "R", "red"}, {"g", "G", "green"}, {"b", "B", "blue"}, {"l", "Luma", "luma"}};
    // Groups outside, members inside: lift.r, lift.g, lift.b, lift.l, then gamma.r. With 3 rows
    // before these 16, lift.r has index 3 and lands on channel 4 of a layout starting at 1.
    for (const auto& g : groups) {
        for (const auto& m : members) {
            t.push_back({std::string(g.id) + "." + m.suffix, std::string(g.label) + " " + m.label, g.endpoint,
                         m.field, g.lo, g.hi, g.neutral, false, ""});
        }
    }
    t.push_back({"contrast.pivot", "Contrast pivot", "colorCorrection/contrast", "pivot", 0, 1, 0.5, false, ""});
    t.push_back({"contrast.adjust", "Contrast adjust", "colorCorrection/contrast", "adjust", 0, 2, 1, false, ""});
    t.push_back({"color.hue", "Hue", "colorCorrection/color", "hue", -1, 1, 0, false, ""});
    t.push_back({"color.saturation", "Saturation", "colorCorrection/color", "saturation", 0, 2, 1, false, ""});
    return t;
}

} // namespace

const std::vector<CameraParam>& all() {
    // The vector is never changed after its initialisation, which is what keeps the pointers given
    // out by `find` valid.
    static const std::vector<CameraParam> table = makeTable();
    return table;
}

const CameraParam* find(std::string_view id) {
    for (const auto& p : all()) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

std::vector<CameraParam> fields(std::string_view endpoint) {
    std::vector<CameraParam> out;
    for (const auto& p : all()) {
        if (p.endpoint == endpoint) out.push_back(p);
    }
    return out;
}

} // namespace CameraParams
