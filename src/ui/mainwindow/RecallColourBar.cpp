/*
 * Turns a stored colour name into a fixed RGB band colour and a lamp tint into a palette colour,
 * by two lookups that keep no state.
 */
#include "ui/mainwindow/RecallColourBar.h"

#include "platform/Text.h"
#include "ui/plate/Plate.h"

#include <array>
#include <string_view>

namespace RecallColour {

std::optional<QColor> bar(const std::optional<std::string>& name) {
    struct Bar {
        std::string_view name;
        double r, g, b;
    };
    // Only the name looked up is lowercased, so an entry spelled with a capital here would never
    // match.
    static constexpr std::array<Bar, 6> bars{{
        {"blue", 0.24, 0.48, 0.84},
        {"green", 0.18, 0.64, 0.42},
        {"amber", 0.78, 0.57, 0.18},
        {"red", 0.75, 0.23, 0.17},
        {"violet", 0.49, 0.36, 0.77},
        {"grey", 0.42, 0.45, 0.50},
    }};
    // A missing name becomes "none", which is no entry of the table, so it ends like an unknown
    // name.
    const std::string lower = platform::text::lowercase(name.value_or("none"));
    for (const auto& b : bars) {
        if (b.name == lower)
            return QColor::fromRgbF(static_cast<float>(b.r), static_cast<float>(b.g), static_cast<float>(b.b));
    }
    return std::nullopt;
}

QColor tint(RecallFace::Tint tint) {
    switch (tint) {
        case RecallFace::Tint::ok:
            return Plate::ok();
        case RecallFace::Tint::warn:
            return Plate::warn();
        case RecallFace::Tint::alarm:
            return Plate::alarm();
        case RecallFace::Tint::mute:
            return Plate::mute();
        // Leaves the switch for the return below it.
        case RecallFace::Tint::inkContext:
            break;
    }
    return Plate::inkContext();
}

}  // namespace RecallColour
