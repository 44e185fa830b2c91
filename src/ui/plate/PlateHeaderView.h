#pragma once
// A table header with one tool tip of its own for the whole header, shown
// over every column and kept through anything that clears the tips, drawn in
// the plate: the cells' colour, a rule under it and between the columns,
// and each title in the header's font and text colour.
#include <QHeaderView>

#include <optional>

class PlateHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit PlateHeaderView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // The room left and right of each title inside its column.
    static constexpr int titleInset = 6;

    std::optional<QString> houseTip() const { return houseTip_; }
    void setHouseTip(std::optional<QString> tip);

    // Clears the header's tool tip; the house tip comes back one event-loop
    // turn later.
    void removeAllToolTips();

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void showEvent(QShowEvent* event) override;

private:
    void restoreTip();

    std::optional<QString> houseTip_;
};
