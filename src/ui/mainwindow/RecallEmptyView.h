#pragma once
// A free cell of the recall grid in edit mode: a dashed outline with "+".
// A click asks for a new button there; it lights while a dragged tile is
// over it.
#include <QWidget>

#include <functional>

class RecallEmptyView : public QWidget {
public:
    explicit RecallEmptyView(QWidget* parent = nullptr);

    std::function<void()> onAdd = [] {};

    bool highlighted() const { return highlighted_; }
    // Redraws on every assignment.
    void setHighlighted(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool highlighted_ = false;
};
