#pragma once
// One check over a window's widgets that no text an operator reads is cut
// short in silence: every shown label, button, pop-up, field, column title
// and table cell either fits its place, wraps within it, or ends in "…"
// with its whole text as its tooltip. It names each text that does none of
// these, with the width it needs and the width it has; and a text cut short
// while room beside it stands empty (a row's free space, a table column
// with nothing in it), since that room is the text's.
#include "ui/plate/ClampedLabel.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace textfit {

inline std::string quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
    if (t.size() > 60) t = t.left(57) + QStringLiteral("…");
    return "“" + t.toStdString() + "”";
}

inline std::string needs(double need, double has) {
    return " (needs " + std::to_string(int(std::ceil(need))) + ", has " + std::to_string(int(has)) + ")";
}

// The widest line of a text in a font.
inline double widest(const QString& text, const QFont& font) {
    const QFontMetricsF m(font);
    double w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, m.horizontalAdvance(line));
    return w;
}

// The tooltip a widget shows when the pointer rests at `at` on it, as the
// operator reads it (markup turned to its text).
inline QString tipAt(QWidget* w, QPoint at) {
    // A tip put up first tells a widget that shows none (the tip being
    // hidden lingers a moment) from one that shows its own.
    const QString none = QStringLiteral("(no tooltip)");
    QToolTip::showText(w->mapToGlobal(at), none, w);
    QHelpEvent ask(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &ask);
    QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    if (tip == none) return {};
    if (Qt::mightBeRichText(tip)) {
        QTextDocument doc;
        doc.setHtml(tip);
        tip = doc.toPlainText();
    }
    return tip.replace(QChar(0x2029), QLatin1Char('\n')).replace(QChar(0x00a0), QLatin1Char(' '));
}

inline bool richText(const QLabel* l) {
    return l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
}

// The box layout, at any depth under `layout`, that holds `w` itself.
inline QBoxLayout* boxHolding(QLayout* layout, const QWidget* w) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* inner = boxHolding(item->layout(), w)) return inner;
    }
    return nullptr;
}

// The width a row leaves empty beside a widget: what the free space of
// the row it stands in (its stretches, and views with nothing in them)
// holds beyond what that space itself needs.
inline int spareBeside(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    QBoxLayout* row = parent ? boxHolding(parent->layout(), w) : nullptr;
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return 0;
    int spare = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->spacerItem()) {
            spare += std::max(0, item->geometry().width() - item->sizeHint().width());
        } else if (const QWidget* v = item->widget(); v && v != w && !v->isHidden() &&
                                                      v->metaObject() == &QWidget::staticMetaObject && !v->layout() &&
                                                      v->children().isEmpty()) {
            spare += std::max(0, v->width() - v->minimumWidth());
        }
    }
    return spare;
}

inline void checkLabel(QLabel* l, std::vector<std::string>& out) {
    const QString text = l->text();
    if (text.isEmpty()) return;
    const QRect inside = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (const auto* c = qobject_cast<const ClampedLabel*>(l); c && c->cut()) {
        if (!c->shownLines().last().endsWith(QChar(0x2026)))
            out.push_back("clamped label " + quoted(text) + " is cut with no “…”");
        else if (!tipAt(l, l->rect().center()).startsWith(text))
            out.push_back("clamped label " + quoted(text) + " has not its whole text as tooltip");
        if (c->height() < c->heightForWidth(c->width()) - 1)
            out.push_back("clamped label " + quoted(text) + " is cut at its foot");
        return;
    }
    if (l->wordWrap()) {
        // A wrapped text needs the height its lines take at its width.
        const int need = l->heightForWidth(l->width());
        if (need > l->height() + 1)
            out.push_back("wrapped label " + quoted(text) + " is cut at its foot" + needs(need, l->height()));
        return;
    }
    double need = 0;
    if (richText(l)) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        need = doc.idealWidth();
    } else {
        need = widest(text, l->font());
    }
    if (l->indent() > 0) need += l->indent();
    // The ink of its lines, not the font's whole line height: a title in
    // a large font may stand in less than its line and lose nothing.
    const double lines = double(text.count(QLatin1Char('\n')) + 1);
    const QFontMetricsF metrics(l->font());
    const double high = lines == 1 ? metrics.tightBoundingRect(text).height() : lines * metrics.lineSpacing();
    if (inside.height() + 1 < high)
        out.push_back("label " + quoted(text) + " is flattened" + needs(high, inside.height()));
    if (need <= inside.width() + 1) return;
    if (const auto* e = qobject_cast<const ElidingLabel*>(l)) {
        if (!e->shown().endsWith(QChar(0x2026)))
            out.push_back("eliding label " + quoted(text) + " is cut with no “…”" + needs(need, inside.width()));
        else if (!tipAt(l, l->rect().center()).startsWith(text))
            out.push_back("elided label " + quoted(text) + " has not its whole text as tooltip");
        // A text cut short beside room its row leaves empty: the room is
        // the text's to take.
        if (const int spare = spareBeside(l); spare > 1)
            out.push_back("elided label " + quoted(text) + " is cut while its row leaves " + std::to_string(spare) +
                          " empty" + needs(need, inside.width()));
        return;
    }
    out.push_back("label " + quoted(text) + " is cut" + needs(need, inside.width()));
}

inline void checkButton(const QAbstractButton* b, std::vector<std::string>& out) {
    if (b->text().isEmpty()) return;
    if (const auto* p = qobject_cast<const PlateButton*>(b)) {
        // The plate's button: its title in capitals, drawn centred.
        const double need = QFontMetricsF(PlateButton::titleFont(p->look())).horizontalAdvance(p->labelText());
        if (need > b->width() + 1) out.push_back("button " + quoted(b->text()) + " is cut" + needs(need, b->width()));
        return;
    }
    const QSize need = b->sizeHint();
    if (need.width() > b->width() + 1) out.push_back("button " + quoted(b->text()) + " is cut" + needs(need.width(), b->width()));
}

inline void checkPopup(const QComboBox* c, std::vector<std::string>& out) {
    if (c->isEditable() || c->currentText().isEmpty()) return;
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = false;
    o.frame = c->hasFrame();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    const double need = QFontMetricsF(c->font()).horizontalAdvance(c->currentText());
    // The style draws the title one point in from each side of the field.
    if (need > field.width() - 2 + 1)
        out.push_back("pop-up " + quoted(c->currentText()) + " is cut" + needs(need, field.width() - 2));
}

inline void checkField(const QLineEdit* f, std::vector<std::string>& out) {
    const int need = f->minimumSizeHint().height();
    if (f->height() + 1 < need)
        out.push_back("field " + f->objectName().toStdString() + " " + quoted(f->text()) + " is flattened" +
                      needs(need, f->height()));
}

// A cell whose text is longer than its column must show its whole text as
// its tooltip: the table is asked as the mouse would ask it.
inline void checkTable(QTableView* t, std::vector<std::string>& out) {
    QAbstractItemModel* model = t->model();
    if (!model) return;
    const QHeaderView* header = t->horizontalHeader();
    if (header && header->isVisible()) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (title.isEmpty()) continue;
            const double need = QFontMetricsF(header->font()).horizontalAdvance(title) + 12;
            if (need <= header->sectionSize(c) + 1) continue;
            const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
            if (!tipAt(header->viewport(), at).startsWith(title))
                out.push_back("column title " + quoted(title) + " is cut with no tooltip" +
                              needs(need, header->sectionSize(c)));
        }
    }
    QWidget* viewport = t->viewport();
    const int first = t->rowAt(0);
    if (first < 0) return;
    int last = t->rowAt(viewport->height() - 1);
    if (last < 0) last = model->rowCount() - 1;
    std::vector<bool> holds(std::size_t(model->columnCount()), false);
    std::string cutText;
    for (int r = first; r <= last; ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (t->isColumnHidden(c)) continue;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QRect cell = t->visualRect(index);
            // Cut when the text cannot stand in its cell even at the least
            // insets a cell keeps (2 each side): a mono text that fits so
            // tightly is cut by the room it keeps from the next column and
            // answers with its tooltip, and a switch's chip carries its word
            // in its own font within that width.
            const double least = std::ceil(QFontMetricsF(Plate::rowFont()).horizontalAdvance(text)) + 4;
            if (least <= cell.width()) continue;
            if (cutText.empty()) cutText = quoted(text);
            const QString tip = tipAt(viewport, cell.center());
            if (tip != text)
                out.push_back("cell " + quoted(text) + " of column " +
                              quoted(model->headerData(c, Qt::Horizontal).toString()) +
                              " is cut with its tooltip " + quoted(tip) + needs(least, cell.width()));
        }
    }
    // A column with nothing in any row (shown or scrolled away) keeps no
    // more than its title while a text beside it is cut: its room is the
    // texts'.
    if (cutText.empty() || !header) return;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (!holds[std::size_t(c)])
                holds[std::size_t(c)] = t->indexWidget(model->index(r, c)) ||
                                        !model->index(r, c).data(Qt::DisplayRole).toString().isEmpty();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (t->isColumnHidden(c) || holds[std::size_t(c)]) continue;
        const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const double titled = title.isEmpty() ? 0 : QFontMetricsF(header->font()).horizontalAdvance(title) + 12;
        if (header->sectionSize(c) > titled + 4)
            out.push_back("column " + quoted(title) + " stands empty " + std::to_string(header->sectionSize(c)) +
                          " wide while " + cutText + " is cut");
    }
}

inline QString textOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* f = qobject_cast<const QLineEdit*>(w)) return f->text().isEmpty() ? f->placeholderText() : f->text();
    return {};
}

// The part of a widget its window shows: its rect in the window's
// coordinates, clipped by every widget that holds it.
inline QRect shownRect(const QWidget* w, const QWidget* window) {
    QRect r(w->mapTo(window, QPoint()), w->size());
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
        r &= QRect(up->mapTo(window, QPoint()), up->size());
    return r;
}

// Two texts laid over each other: a row squeezed below what its controls
// need lays one under the next.
inline void checkOverlaps(const std::vector<QWidget*>& texts, const QWidget* window, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QRect a = shownRect(texts[i], window);
        if (a.isEmpty()) continue;
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i]->isAncestorOf(texts[j]) || texts[j]->isAncestorOf(texts[i])) continue;
            const QRect b = shownRect(texts[j], window);
            const QRect both = a & b;
            // A pixel's touch is the layouts' rounding, not a text laid over another.
            if (both.width() > 1 && both.height() > 1)
                out.push_back(quoted(textOf(texts[i])) + " lies under " + quoted(textOf(texts[j])));
        }
    }
}

// Every text shown in the window of `root` (the root and what it holds)
// that is cut short in silence, said as the operator would say it.
inline std::vector<std::string> cutTexts(QWidget* root) {
    std::vector<std::string> out;
    QWidget* window = root->window();
    std::vector<QWidget*> widgets{root};
    for (auto* w : root->findChildren<QWidget*>()) widgets.push_back(w);
    std::vector<QWidget*> texts;
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) continue;
        if (!textOf(w).isEmpty() && !qobject_cast<QComboBox*>(w->parentWidget())) texts.push_back(w);
        if (auto* l = qobject_cast<QLabel*>(w)) checkLabel(l, out);
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) checkButton(b, out);
        else if (auto* c = qobject_cast<QComboBox*>(w)) checkPopup(c, out);
        else if (auto* f = qobject_cast<QLineEdit*>(w)) {
            if (!qobject_cast<QComboBox*>(f->parentWidget())) checkField(f, out);
        } else if (auto* t = qobject_cast<QTableView*>(w)) checkTable(t, out);
    }
    checkOverlaps(texts, window, out);
    return out;
}

inline std::string listed(const std::vector<std::string>& cuts) {
    std::string s;
    for (const auto& c : cuts) s += "\n  " + c;
    return s;
}

}  // namespace textfit
