/*
 * Paints the cue table's cells and handles the mouse on the controls drawn in them. Painting,
 * clicks and tooltips each ask cellAt_ afresh for the cell and CueControls for where its parts
 * lie. A left press on a control that acts is kept in press_ and dims it; the release clears
 * press_ and calls onControl_ if it ends on the same part of the same cell. Test buttons also
 * enter lit_ for a short while, which paint shows as a flash.
 */
#include "ui/mainwindow/CueCellDelegate.h"

#include "ui/mainwindow/TestLog.h"
#include "ui/plate/GroupHeaderCellView.h"
#include "ui/plate/LevelCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlayButton.h"
#include "ui/plate/RuleCellView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

using CueControls::Part;

namespace {

// The kinds drawn as a chip. paint lists the same kinds, so a new switch needs both places:
// missing here it would be drawn as test buttons, missing there not at all.
bool isSwitch(CueCells::Kind kind) {
    using K = CueCells::Kind;
    return kind == K::entrySwitch || kind == K::groupSwitch || kind == K::cameraSwitch || kind == K::linkSwitch;
}

QColor tintOf(TestLog::ButtonLook::Tint tint) {
    switch (tint) {
        case TestLog::ButtonLook::Tint::ok:
            return Plate::ok();
        case TestLog::ButtonLook::Tint::warn:
            return Plate::warn();
        case TestLog::ButtonLook::Tint::mute:
            break;
    }
    return Plate::mute();
}

// Repaints one cell. Nothing happens when the view is null or the index is invalid, as a
// persistent index becomes once its row is gone.
void repaint(QWidget* view, const QModelIndex& index) {
    if (auto* table = qobject_cast<QAbstractItemView*>(view); table && index.isValid())
        table->viewport()->update(table->visualRect(index));
}

}  // namespace

CueCellDelegate::CueCellDelegate(CellAt cellAt, QStringList columnIDs, OnControl onControl, QObject* parent)
    : QStyledItemDelegate(parent),
      cellAt_(std::move(cellAt)),
      ids_(std::move(columnIDs)),
      onControl_(std::move(onControl)) {}

// Quick presses can put the same button in lit_ more than once; one entry is enough to keep it
// lit.
bool CueCellDelegate::flashing(int row, Part part) const {
    return std::any_of(lit_.begin(), lit_.end(), [&](const Lit& l) { return l.row == row && l.part == part; });
}

void CueCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A column beyond the known ids gets an empty id instead of a read past the end of the list.
    const QString id = index.column() < ids_.size() ? ids_[index.column()] : QString();
    const auto cell = cellAt_(index.row(), id);
    const QRectF bounds(option.rect);
    // A selected row's texts in inks that read on the selection under them.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    // The clip holds each cell to its own slice of a title that is drawn from the name column on.
    // The restore at the end lifts it before the next cell.
    painter->setClipRect(option.rect);
    switch (cell.kind) {
        case CueCells::Kind::text:
            MonoCellView::draw(*painter, bounds, QString::fromStdString(cell.text), cellInkColor(cell.ink, selected),
                               cell.indent);
            break;
        case CueCells::Kind::header:
        case CueCells::Kind::rule: {
            // A header row is drawn across the row: its title starts in the
            // name column and runs on over the cells after it, each cell
            // drawing its own part of it, and each cell's rule starts where
            // the title ends.
            const auto title = cell.kind == CueCells::Kind::header ? cell : cellAt_(index.row(), "name");
            // Stays empty when a rule cell has no table view or no name column to measure from;
            // then no title is drawn and the rule is given no title end.
            std::optional<double> nameLeft;
            if (cell.kind == CueCells::Kind::header) nameLeft = bounds.left();
            else if (const auto* table = qobject_cast<const QTableView*>(option.widget)) {
                const int nameColumn = int(ids_.indexOf("name"));
                if (nameColumn >= 0) nameLeft = table->visualRect(index.sibling(index.row(), nameColumn)).x();
            }
            std::optional<double> titleEnd;
            if (nameLeft && title.kind == CueCells::Kind::header) {
                const QString text = QString::fromStdString(title.text);
                GroupHeaderCellView::drawTitle(*painter, QRectF(*nameLeft, bounds.top(), 0, bounds.height()), text,
                                               title.on);
                // In the same coordinates as bounds, so cells further right can compare it with
                // their own left edge: a name column at 40 and a rule start of 120 give 160.
                titleEnd = *nameLeft + GroupHeaderCellView::ruleStart(text, title.on);
            }
            GroupHeaderCellView::drawRule(*painter, bounds, RuleCellView::lineStartFrom(titleEnd, bounds.x(), 0),
                                          cell.on);
            break;
        }
        case CueCells::Kind::level:
            LevelCellView::draw(*painter, bounds, QString::fromStdString(cell.text), cellInkColor(cell.ink, selected),
                                cell.on);
            break;
        case CueCells::Kind::entrySwitch:
        case CueCells::Kind::groupSwitch:
        case CueCells::Kind::cameraSwitch:
        case CueCells::Kind::linkSwitch:
        case CueCells::Kind::test:
            paintControls(*painter, bounds, index, cell, option.state & QStyle::State_Selected);
            break;
        default:
            break;  // empty, or the manual override's own widget
    }
    painter->restore();
}

void CueCellDelegate::paintControls(QPainter& p, const QRectF& bounds, const QModelIndex& index,
                                    const CueCells::Cell& cell, bool rowSelected) const {
    // A control held down is dimmed, as the kit's buttons are.
    const auto alpha = [&](Part part, double resting) {
        // Only the pressed part of the pressed cell is dimmed: a resting opacity of 1.0 becomes
        // 0.7, and one of 0.5 becomes 0.35.
        return press_ && press_->index == index && press_->part == part ? resting * 0.7 : resting;
    };
    if (isSwitch(cell.kind)) {
        const QRectF chip = CueControls::chipRect(bounds, Plate::chipH());
        const PlateCheck::Face face{.label = QString::fromStdString(cell.text),
                                    .on = cell.on,
                                    .alpha = alpha(Part::chip, cell.alpha),
                                    .activity = WireActivity::off,
                                    .stateTint = std::nullopt};
        // The table's ground under the chip, whose own may be clear or
        // dimmed: the rail of a row in a section does not run through it.
        if (!rowSelected) p.fillRect(chip, Plate::cell());
        PlateCheck::paint(p, chip, face);
        return;
    }
    // Only the test kind gets this far, as paint sends nothing else here besides the switches.
    // Both buttons are painted in the one cell.
    const auto fire = TestLog::fireButton(cell.on);
    const auto exit = TestLog::exitButton(cell.on, cell.enabled);
    PlayButton::paint(p, CueControls::fireRect(bounds), tintOf(fire.tint), flashing(index.row(), Part::fire),
                      alpha(Part::fire, fire.opacity));
    PlayButton::paint(p, CueControls::exitRect(bounds), tintOf(exit.tint), flashing(index.row(), Part::exit),
                      alpha(Part::exit, exit.opacity));
}

// A press stores the part, moves are taken while it lasts, and the release decides whether the
// control acts. Events of other types go to the base class.
bool CueCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    const auto cellOf = [&] {
        const QString id = index.column() < ids_.size() ? ids_[index.column()] : QString();
        return index.isValid() ? cellAt_(index.row(), id) : CueCells::Cell{};
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // A double-click is one more press, as on the kit's buttons.
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !index.isValid()) return false;
            const auto cell = cellOf();
            const Part part = CueControls::partAt(cell, QRectF(option.rect), e->position(), Plate::chipH());
            // A control that does not act lets the click through to its row.
            if (part == Part::none || !CueControls::acts(cell, part)) return false;
            // The persistent index follows its row through model changes and turns invalid if the
            // row is removed. The keys are stored now, so one let go before the mouse button still
            // counts.
            press_ = Press{index, part, e->modifiers()};
            repaint(const_cast<QWidget*>(option.widget), index);
            return true;
        }
        case QEvent::MouseMove:
            // With no press under way the move is refused, so dragging from an ordinary cell stays
            // with the view.
            return press_.has_value();
        case QEvent::MouseButtonRelease: {
            if (!press_) return false;
            auto* e = static_cast<QMouseEvent*>(event);
            // Another button let go during the press is swallowed and leaves the press standing.
            if (e->button() != Qt::LeftButton) return true;
            const Press press = *press_;
            // Cleared before the checks below, so that every way out leaves no press behind and
            // the repaint shows the control undimmed.
            press_.reset();
            auto* view = const_cast<QWidget*>(option.widget);
            repaint(view, press.index);
            // Released outside the control, or the table was reloaded under
            // the press: nothing happens.
            if (!press.index.isValid() || press.index != index) return true;
            // Read again because the cell may have changed since the press, which is also why acts
            // is asked a second time. The state reported is the opposite of this one: a switch now
            // on is reported as off.
            const auto cell = cellOf();
            if (CueControls::partAt(cell, QRectF(option.rect), e->position(), Plate::chipH()) != press.part ||
                !CueControls::acts(cell, press.part))
                return true;
            // Only the test buttons flash. The flash starts before the callback, while the index
            // still points at the row that was clicked.
            if (press.part != Part::chip) light(index, press.part, view);
            // Last: what the control does may reload the table.
            if (onControl_) onControl_(index.row(), ids_.value(index.column()), press.part, !cell.on, press.modifiers);
            return true;
        }
        default:
            break;
    }
    // The base class needs a model, so a null one ends here as an event not taken.
    return model ? QStyledItemDelegate::editorEvent(event, model, option, index) : false;
}

// Each call adds its own entry and its own timer, so after two quick presses the button stays lit
// until the second timer has run.
void CueCellDelegate::light(const QModelIndex& index, Part part, QWidget* view) {
    const int row = index.row();
    lit_.push_back({row, part});
    repaint(view, index);
    // With this as its context, the timer's call is dropped if the delegate is destroyed first.
    // The view and the index are held so that either may vanish before the time is up.
    QTimer::singleShot(PlayButton::flashMs, this,
                       [this, row, part, view = QPointer<QWidget>(view), at = QPersistentModelIndex(index)] {
                           // The search goes by row and part, not by index, so the entry is still
                           // removed after a reload has made the index invalid. Entries are
                           // appended, so the first match is the oldest.
                           const auto it = std::find_if(lit_.begin(), lit_.end(), [&](const Lit& l) {
                               return l.row == row && l.part == part;
                           });
                           if (it != lit_.end()) lit_.erase(it);
                           if (view) repaint(view, at);
                       });
}

// Tries a control's tip first, then a level's, then the text cell's own help; the first to show
// something ends the search, and the base class gets what remains.
bool CueCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString id = index.column() < ids_.size() ? ids_[index.column()] : QString();
        const auto cell = cellAt_(index.row(), id);
        const QRectF bounds(option.rect);
        const Part part = CueControls::partAt(cell, bounds, event->pos(), Plate::chipH());
        if (part != Part::none) {
            // Qt hides the tip once the pointer leaves the rectangle given. Passing the part's and
            // not the cell's lets the two test buttons of one cell each show their own.
            QToolTip::showText(event->globalPos(), QString::fromStdString(CueControls::tip(cell, part)), view,
                               CueControls::partRect(part, bounds, Plate::chipH()).toRect());
            return true;
        }
        // A chip of a level no longer arriving says why it is faint.
        if (cell.kind == CueCells::Kind::level && !cell.tip.empty()) {
            QToolTip::showText(event->globalPos(), QString::fromStdString(cell.tip), view, option.rect);
            return true;
        }
        if (cell.kind == CueCells::Kind::text &&
            MonoCellView::showWholeText(event, view, option.rect, QString::fromStdString(cell.text), cell.indent))
            return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
