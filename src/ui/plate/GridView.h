#pragma once
// The plate's ground with its faint grid, one line every grid step across
// and down from the top-left corner: the content of the main window and of
// the sheets.
#include <QWidget>

#include <vector>

class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // Where the lines of a length fall: 0, step, 2 × step, … up to the
    // length itself.
    static std::vector<int> lines(int length, int step);

protected:
    void paintEvent(QPaintEvent* event) override;
};
