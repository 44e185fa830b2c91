// The application's appearance at start-up: the Fusion style, which draws
// every control from the palette, in the plate mode's colours.
#include "ui/plate/Plate.h"

#include <QApplication>

namespace Plate {

std::optional<std::string> applyAppearance(platform::UserDefaults& store) {
    useDefaults(store);
    QApplication::setStyle(QStringLiteral("Fusion"));
    applyPalette();
    return fontProblem();
}

} // namespace Plate
