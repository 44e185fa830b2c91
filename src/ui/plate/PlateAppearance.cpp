// The application's appearance at start-up: the Fusion style, which draws
// every control from the palette, in the plate mode's colours, with the
// plate's own scroll bars.
#include "ui/plate/Plate.h"
#include "ui/plate/PlateStyle.h"

#include <QApplication>

namespace Plate {

std::optional<std::string> applyAppearance(platform::UserDefaults& store) {
    useDefaults(store);
    applyStyle();
    applyPalette();
    return fontProblem();
}

} // namespace Plate
