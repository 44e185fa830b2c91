/*
 * Derives a selected row's colours in a chain: fill over the cells gives ground, and ink is tested
 * against ground.
 */
#include "ui/plate/RowSelection.h"

#include "ui/plate/Contrast.h"
#include "ui/plate/Plate.h"

namespace RowSelection {

QColor fill() { return Plate::withAlpha(Plate::selection(), alpha); }

QColor ground() { return Contrast::over(fill(), Plate::cell()); }

QColor ink(const QColor& color) { return Contrast::readableOn(color, ground(), Plate::ink()); }

}  // namespace RowSelection
