#pragma once
// The separator row of an in-window menu in the plate look: a faint line
// across the middle of a 208 × 9 row.
#include <QWidgetAction>

class PlateMenuSeparator : public QWidgetAction {
    Q_OBJECT
public:
    explicit PlateMenuSeparator(QObject* parent = nullptr);
};
