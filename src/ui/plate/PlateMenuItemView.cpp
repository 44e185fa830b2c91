/*
 * Draws a menu row as a widget of its own and handles the pointer for it. The action holds the
 * title, detail, mark and callback, and the row reads them through a guarded pointer at each
 * paint. A left release inside the row closes the chain of menus, clears the highlight and then
 * runs the callback, in that order.
 */
#include "ui/plate/PlateMenuItemView.h"

#include "ui/plate/Plate.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

// The drawn row of a PlateMenuItemView.
class PlateMenuRow : public QWidget {
public:
    PlateMenuRow(PlateMenuItemView* item, double width) : item_(item) {
        setFixedSize(static_cast<int>(width), static_cast<int>(PlateMenuItemView::height));
        setMouseTracking(true);
    }
    bool hovering = false;

protected:
    void enterEvent(QEnterEvent*) override { setHovering(true); }
    void leaveEvent(QEvent*) override { setHovering(false); }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the row and released outside it picks nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        QPointer<PlateMenuItemView> item(item_);
        // The menu, and every menu it was opened from, close first.
        for (QMenu* menu = qobject_cast<QMenu*>(parentWidget()); menu;) {
            // A row whose parent is not a QMenu skips this loop and goes straight to the pick.
            menu->close();
            QMenu* from = nullptr;
            // A submenu's action is associated with the menu it was added to, which leads one step
            // up the chain; the loop ends at a menu whose action sits in no other menu.
            for (QObject* o : menu->menuAction()->associatedObjects())
                if (auto* m = qobject_cast<QMenu*>(o); m && m != menu) from = m;
            menu = from;
        }
        // The same row is shown when the menu opens again, and could still be lit if closing
        // brought no leave event.
        setHovering(false);
        if (item) {
            auto pick = item->onPick;  // the pick may replace it, or the menu
            if (pick) pick();
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Plate::ground());
        if (hovering) p.fillRect(rect(), Plate::withAlpha(Plate::selection(), 0.22));
        if (!item_) return;
        if (item_->mark) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(*item_->mark);
            p.drawEllipse(QRectF(12, height() * 0.5 - 3.5, 7, 7));
        }
        const QFont titleFont = Plate::mono(11.5, QFont::Medium);
        const QFontMetricsF m(titleFont);
        // Centres the line of text and gives its baseline: in a row 26 high, an ascent of 11 and a
        // descent of 3 give 6 + 11 = 17. The smaller detail text uses the same baseline.
        const double y = (height() - (m.ascent() + m.descent())) * 0.5 + m.ascent();
        p.setFont(titleFont);
        p.setPen(Plate::ink());
        p.drawText(QPointF(PlateMenuItemView::titleX(item_->mark.has_value()), y), item_->title_);
        if (item_->detail_) {
            const QFont detailFont = Plate::mono(10.5);
            p.setFont(detailFont);
            p.setPen(Plate::inkFaint());
            p.drawText(QPointF(width() - 12 - QFontMetricsF(detailFont).horizontalAdvance(*item_->detail_), y),
                       *item_->detail_);
        }
    }

private:
    void setHovering(bool on) {
        hovering = on;
        update();
    }
    QPointer<PlateMenuItemView> item_;
};

PlateMenuItemView::PlateMenuItemView(const QString& title, std::optional<QString> detail,
                                     std::optional<QColor> mark_, double width, QObject* parent)
    : QWidgetAction(parent), mark(std::move(mark_)), title_(title), detail_(std::move(detail)) {
    setText(title);
    setDefaultWidget(new PlateMenuRow(this, width));
}

bool PlateMenuItemView::hovering() const {
    // The cast holds as long as the default widget is the row set in the constructor; do not give
    // this action another one.
    auto* r = static_cast<const PlateMenuRow*>(defaultWidget());
    return r && r->hovering;
}
