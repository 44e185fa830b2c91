#pragma once
// The cell that opens a cue group in a table: the group's title, then a rule
// that runs on to the cell's end. Off groups are drawn muted.
#include "ui/plate/Plate.h"

#include <QWidget>

class GroupHeaderCellView : public QWidget {
    Q_OBJECT
public:
    explicit GroupHeaderCellView(QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool on() const { return on_; }
    void setOn(bool on);

    // The title's style: semibold mono (15 when large, else 11.5), ink when
    // on, mute when off.
    static Plate::TextAttributes attrs(bool on);
    // Where the rule after a title begins: 14 points after the title.
    static double ruleStart(const QString& title, bool on);
    // The cell's drawing into a rectangle (a delegate's cell as much as this
    // widget).
    static void draw(QPainter& painter, const QRectF& bounds, const QString& title, bool on);
    // The title alone, from 2 points after the left of `bounds`: a row that
    // runs its title on over the cells after this one draws it in each.
    static void drawTitle(QPainter& painter, const QRectF& bounds, const QString& title, bool on);
    // The rule every ruled cell draws: from `start` to 4 points before the
    // end, at mid-height; nothing when that is no length at all.
    static void drawRule(QPainter& painter, const QRectF& bounds, double start, bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool on_ = true;
};
