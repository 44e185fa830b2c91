#pragma once
// How a kit button looks in each of its kinds and states, apart from the
// widget: its background, border and title. The widget applies what this
// says whenever one of its properties changes.
#include "ui/plate/Plate.h"

#include <QColor>

#include <optional>

enum class PlateButtonKind { normal, prominent, quiet };

struct PlateButtonState {
    PlateButtonKind kind = PlateButtonKind::normal;
    bool isToggle = false;   // only the normal kind has a toggle look
    bool toggledOn = true;
    bool hovering = false;
    std::optional<QColor> stateTint;
    std::optional<double> titleSize;  // points before scaling
};

struct PlateButtonLook {
    QColor background;             // transparent: none
    std::optional<QColor> border;  // none: no border colour set
    double borderWidth = 0;
    double titleSize = 10;         // points before scaling
    QColor titleColor;
    double kern = 1.4;             // letter spacing of the title, points

    bool operator==(const PlateButtonLook&) const = default;

    static PlateButtonLook of(const PlateButtonState& state, const Plate::Palette& palette);
};

// What a button's natural size is measured from: its title at a size and
// letter spacing, plus a margin, at a fixed height (not scaled).
struct PlateButtonMeasure {
    double titleSize;
    double kern;
    double margin;
    double height;

    bool operator==(const PlateButtonMeasure&) const = default;

    static PlateButtonMeasure of(PlateButtonKind kind, std::optional<double> titleSize);
};
