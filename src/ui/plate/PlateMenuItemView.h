#pragma once
// One row of an in-window menu in the plate look: a title, an optional
// detail at the right end, an optional coloured mark and a highlight under
// the pointer. Picking it closes the menu, then calls onPick.
//
// A menu of the tray icon cannot hold such a row; its rows stay plain.
#include <QColor>
#include <QWidget>
#include <QWidgetAction>

#include <functional>
#include <optional>

class PlateMenuItemView : public QWidgetAction {
    Q_OBJECT
public:
    static constexpr double defaultWidth = 208;
    static constexpr double height = 26;

    PlateMenuItemView(const QString& title, std::optional<QString> detail = std::nullopt,
                      std::optional<QColor> mark = std::nullopt, double width = defaultWidth,
                      QObject* parent = nullptr);

    QString title() const { return title_; }
    std::optional<QString> detail() const { return detail_; }
    // Setting the mark does not redraw the row.
    std::optional<QColor> mark;
    std::function<void()> onPick = [] {};

    // The row as drawn; the menu shows it in place of a plain entry.
    QWidget* row() const { return defaultWidget(); }
    bool hovering() const;
    // Where the title starts: after the mark when there is one.
    static double titleX(bool hasMark) { return hasMark ? 27 : 12; }

private:
    friend class PlateMenuRow;
    QString title_;
    std::optional<QString> detail_;
};
