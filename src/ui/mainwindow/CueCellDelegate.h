#pragma once
// Draws every cell of the cue table: text, group and camera titles with the
// rules across their rows, the level chips, and the controls (the switches
// and Test Mode's buttons), which are drawn here as the kit's chips and play
// buttons draw themselves and take their clicks here: a press on a control
// dims it, a release inside it acts. Only the camera links' manual sliders
// are widgets of their own.
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/CueControls.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

class CueCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CellAt = std::function<CueCells::Cell(int row, const QString& column)>;
    // A control acted: a switch with its new state, or a test button; the
    // keys held at the press tell a Ctrl-click.
    using OnControl = std::function<void(int row, const QString& column, CueControls::Part part, bool on,
                                         Qt::KeyboardModifiers modifiers)>;
    CueCellDelegate(CellAt cellAt, QStringList columnIDs, OnControl onControl, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Presses, releases and double-clicks on a control, and moves while one
    // is held: true when the control took the event.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether a press on a control is under way.
    bool holdsPress() const { return press_.has_value(); }
    // Whether a row's test button is lit by its firing.
    bool flashing(int row, CueControls::Part part) const;

private:
    struct Press {
        QPersistentModelIndex index;
        CueControls::Part part;
        Qt::KeyboardModifiers modifiers;
    };
    struct Lit {
        int row;
        CueControls::Part part;
    };
    void paintControls(QPainter& painter, const QRectF& bounds, const QModelIndex& index,
                       const CueCells::Cell& cell, bool rowSelected) const;
    void light(const QModelIndex& index, CueControls::Part part, QWidget* view);

    CellAt cellAt_;
    QStringList ids_;
    OnControl onControl_;
    std::optional<Press> press_;
    std::vector<Lit> lit_;
};
