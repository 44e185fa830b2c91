/*
 * Draws scroll bars itself and leaves the other complex controls to Fusion. A bar is laid in
 * layers: groove, edge line, arrows, then the handle, each over what came before. The inks are
 * worked out from the current mode at each paint, so a bar takes on a new mode the next time it is
 * drawn.
 */
#include "ui/plate/PlateStyle.h"

#include "ui/plate/Contrast.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace Plate {

ScrollBarInks scrollBarInks(Mode mode) {
    const Palette& p = palette(mode);
    // Comes first because the edge and both handle colours are worked out against it.
    const QColor groove = Contrast::over(p.cell, p.ground);
    // The handle is a thing to find and grab, not text: it reads at 3 : 1.
    constexpr double thumb = 3.0;
    return {groove, Contrast::over(p.frameLine, groove), Contrast::readableOn(Contrast::over(p.mute, groove), groove, p.ink, thumb),
            Contrast::readableOn(Contrast::over(p.inkContext, groove), groove, p.ink, thumb)};
}

PlateStyle::PlateStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PlateStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    // Null when the option is not a slider's; such a call goes to Fusion even for a scroll bar.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Whole pixels and opaque colours only: the painter fills such a
    // rectangle directly, never as spans.
    const ScrollBarInks inks = scrollBarInks(mode());
    const bool vertical = bar->orientation == Qt::Vertical;
    const QRect r = bar->rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(r, inks.groove);
    // The edge is the left column of a vertical bar and the top row of a horizontal one.
    painter->fillRect(vertical ? QRect(r.left(), r.top(), 1, r.height()) : QRect(r.left(), r.top(), r.width(), 1),
                      inks.edge);

    for (const SubControl arrow : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        if (!(bar->subControls & arrow)) continue;
        QStyleOption indicator(*bar);
        // A 16 × 16 button leaves a 10 × 10 arrow; one 6 pixels or less across leaves nothing and
        // is skipped.
        indicator.rect = proxy()->subControlRect(control, bar, arrow, widget).adjusted(3, 3, -3, -3);
        if (!indicator.rect.isValid()) continue;
        const bool back = arrow == SC_ScrollBarSubLine;
        const PrimitiveElement element = vertical ? (back ? PE_IndicatorArrowUp : PE_IndicatorArrowDown)
                                                  : (back ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight);
        // With equal ends there is nothing to scroll: the arrows are drawn disabled and the handle
        // below is left out.
        if (bar->minimum == bar->maximum) indicator.state &= ~State_Enabled;
        proxy()->drawPrimitive(element, &indicator, painter, widget);
    }

    if ((bar->subControls & SC_ScrollBarSlider) && bar->minimum != bar->maximum) {
        // In a vertical bar a 16 × 40 handle becomes 11 × 38: three pixels go on the left, one of
        // them for the edge line, and two on the right.
        QRect handle = proxy()->subControlRect(control, bar, SC_ScrollBarSlider, widget);
        // Clear of the edge line and the bar's sides, so the handle reads as
        // a thumb, not as the bar.
        handle = vertical ? handle.adjusted(3, 1, -2, -1) : handle.adjusted(1, 3, -1, -2);
        // Both tests are needed: with the pointer on an arrow the bar is under the mouse, but its
        // handle stays at rest.
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                            (bar->state & (State_MouseOver | State_Sunken));
        if (handle.isValid()) painter->fillRect(handle, active ? inks.handleActive : inks.handle);
    }
    painter->restore();
}

void applyStyle() { QApplication::setStyle(new PlateStyle); }

}  // namespace Plate
