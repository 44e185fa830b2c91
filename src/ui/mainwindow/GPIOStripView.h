#pragma once
// A strip of GPIO boxes, one block per box, the only view that shows several
// boxes at a glance. Two modes, chosen by `columns`:
// - overview (columns set): the GPIO window's grid of equal blocks, each
//   with every input and relay by number and its lamp, an optional MONITOR
//   switch per box, and a click that picks a box or flips its switch;
// - monitor (columns absent): the Monitor page's strip, only the channels
//   marked for it, by name, flowing left to right and wrapping; its height
//   follows its content. Clicks do nothing.
// Lengths are in strip units: the text scale over 1.25 points.
#include "ui/mainwindow/GPIOStripBlock.h"

#include <QHash>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

class GPIOStripView : public QWidget {
public:
    explicit GPIOStripView(QWidget* parent = nullptr);

    // One laid-out channel of the monitor mode: the index of its box in the
    // list (boxes left out counted), 0 for an input or 1 for a relay, the
    // cell and where it stands.
    struct Placed {
        int block = 0;
        int row = 0;
        GPIOStripBlock::Cell cell;
        QRectF rect;
        bool operator==(const Placed&) const = default;
    };
    struct MonitorLayout {
        std::vector<QRectF> blocks;
        std::vector<Placed> cells;
        double height = 0;
    };
    struct Pitch {
        double pitch = 0;
        int shown = 0;
        bool operator==(const Pitch&) const = default;
    };

    // ---- Metrics.
    static double k();                   // one unit in points
    static double height(int rows = 1);  // 60 units a row of blocks, 8 between rows
    static double rowGap();
    static QRectF switchRect(const QRectF& block);
    static std::string switchWords(const GPIOStripBlock& block);
    static double numberW(std::int64_t count);
    static double ncW();
    static double minCell(std::int64_t count);
    static double overviewRoom(double blockWidth);
    // How far apart a row's cells stand in an overview block and how many of
    // them fit; the last place goes to the overflow mark when not all do.
    static Pitch overviewPitch(double blockWidth, std::int64_t count);

    // ---- What the owner sets.
    const std::vector<GPIOStripBlock>& blocks() const { return blocks_; }
    // An equal list changes nothing: no redraw, no layout, no tips rebuilt.
    void setBlocks(std::vector<GPIOStripBlock> blocks);
    std::optional<int> columns;
    bool pickable = false;
    const std::optional<std::string>& selected() const { return selected_; }
    void setSelected(std::optional<std::string> name);
    std::function<void(const std::string&)> onPick = [](const std::string&) {};
    bool showsMonitorSwitch = false;
    std::function<void(const std::string&)> onMonitorToggle = [](const std::string&) {};
    // Monitor mode: the height the view keeps (its owner starts it at
    // height()); the content moves it, never below one row of blocks.
    std::optional<double> heightConstraint;

    // ---- Layout.
    int rowCount() const;
    // Overview mode: one rectangle per block; none in monitor mode or with
    // columns below 1.
    std::vector<QRectF> blockRects() const;
    MonitorLayout monitorLayout(const std::vector<GPIOStripBlock>& blocks, double width) const;
    // Keeps the height in step with the content and rebuilds stale tips.
    void layoutStrip();
    // The tip of the first cell under the point, else the empty text.
    std::string tipAt(QPointF point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the view did, for those who check it does no more than needed.
    int redrawsAsked = 0;
    int tipBuilds = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void askRedraw();
    void rebuildTips();
    double textW(const std::string& text) const;
    void frameBlock(QPainter& p, const QRectF& r, bool picked) const;
    void header(QPainter& p, const GPIOStripBlock& b, const QRectF& r, double stop) const;
    void lamp(QPainter& p, const std::optional<bool>& lit, QPointF at) const;
    void paintOverview(QPainter& p);
    void paintMonitor(QPainter& p);

    std::vector<GPIOStripBlock> blocks_;
    std::optional<std::string> selected_;
    std::vector<std::pair<QRectF, std::string>> tips_;
    bool tipsDirty_ = true;
    // Text widths in the cell font, kept across layouts and paints (the
    // monitor layout runs at both); dropped when the text scale changes.
    mutable QHash<QString, double> widths_;
    mutable double widthsScale_ = 0;
};
