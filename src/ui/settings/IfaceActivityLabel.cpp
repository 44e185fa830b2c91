/*
 * Reads an activity label back as a LabelLook and writes a LabelChange to it. The widget itself is
 * the memory between refreshes: text and tooltip sit in their usual places, the ink in a dynamic
 * property.
 */
#include "ui/settings/IfaceActivityLabel.h"

#include "ui/plate/Plate.h"

#include <QLabel>
#include <QVariant>

namespace {

constexpr const char* kIfaceActivityInkProperty = "parlaneActivityInk";

}  // namespace

namespace IfaceActivityLabel {

QColor inkColour(IfaceActivity::Ink ink) {
    switch (ink) {
        case IfaceActivity::Ink::faint:
            return Plate::inkFaint();
        case IfaceActivity::Ink::ok:
            return Plate::ok();
        case IfaceActivity::Ink::warning:
            return Plate::warn();
    }
    return Plate::inkFaint();
}

std::optional<IfaceActivity::LabelLook> shown(const QLabel* label) {
    const QVariant ink = label->property(kIfaceActivityInkProperty);
    // The ink property also marks a label as written. One that has text but no property reads as
    // never written, so changeFor then asks for all three parts.
    if (!ink.isValid()) return std::nullopt;
    IfaceActivity::LabelLook look;
    look.text = label->text().toStdString();
    look.ink = static_cast<IfaceActivity::Ink>(ink.toInt());
    look.tooltip = label->toolTip().toStdString();
    return look;
}

int apply(QLabel* label, const IfaceActivity::LabelChange& change) {
    int written = 0;
    if (change.text) {
        // Left to Qt's automatic format, text that looks like markup would be shown as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromStdString(*change.text));
        ++written;
    }
    if (change.ink) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, inkColour(*change.ink));
        label->setPalette(p);
        // Set together with the palette so that word and colour agree; shown reads back only the
        // word.
        label->setProperty(kIfaceActivityInkProperty, static_cast<int>(*change.ink));
        ++written;
    }
    if (change.tooltip) {
        label->setToolTip(QString::fromStdString(*change.tooltip));
        ++written;
    }
    return written;
}

}  // namespace IfaceActivityLabel
