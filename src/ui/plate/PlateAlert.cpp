#include "ui/plate/PlateAlert.h"

#include "ui/plate/Plate.h"
#include "ui/plate/WindowPlacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

namespace PlateAlert {

// As wide as a reason reads in a few long lines, not a column that breaks
// a range such as 1–65535 in two.
constexpr int kReasonChars = 44;

void dress(QMessageBox* alert) {
    if (!alert) return;
    // The type every other text of the program is drawn in, at the scale the
    // operator chose: the box's labels and buttons take it.
    alert->setFont(Plate::sans(12));
    // A reason may quote what was typed: shown as typed, never as markup.
    // The message box sets its own format on its headline alone.
    alert->setTextFormat(Qt::PlainText);
    if (auto* reason = alert->findChild<QLabel*>("qt_msgbox_informativelabel")) reason->setTextFormat(Qt::PlainText);
    if (auto* grid = qobject_cast<QGridLayout*>(alert->layout()))
        grid->addItem(new QSpacerItem(alert->fontMetrics().averageCharWidth() * kReasonChars, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Dressed in the application's style now, not at its first paint.
    alert->ensurePolished();
    // Shown (its size then fixed by its texts) or grown, it is moved back
    // inside the screen on the next turn, its frame known.
    WindowPlacement::keepInsideAsItGrows(alert);
}

} // namespace PlateAlert
