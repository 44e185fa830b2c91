#pragma once
// A cell that carries its row's group rule on: the line starts where the
// title of the group header in its own row ends (or at startX in a row
// without one) and runs to 4 points before the cell's end.
#include <QWidget>

#include <optional>

class RuleCellView : public QWidget {
    Q_OBJECT
public:
    explicit RuleCellView(QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    double startX() const { return startX_; }
    void setStartX(double x);

    // Where this cell's rule begins, in its own coordinates.
    double lineStart() const;
    // The rule start for a header whose title ends at `headerRuleStart` (in
    // the row's coordinates), seen from a cell at `cellX`; `startX` when
    // there is no header. Never below 0.
    static double lineStartFrom(std::optional<double> headerRuleStart, double cellX, double startX);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = true;
    double startX_ = 0;
};
