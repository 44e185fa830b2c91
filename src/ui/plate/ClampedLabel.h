#pragma once
// A wrapped label of at most a few lines: where its width leaves the text
// more lines than that, the last line shown ends in an ellipsis and the
// whole text is the label's tooltip (before the tooltip of its own). It
// never asks for the height of more lines than its most, and no wider than
// its maximum width.
#include "ui/plate/WrappedLabel.h"

class ClampedLabel : public WrappedLabel {
    Q_OBJECT
public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);

    int maxLines() const { return maxLines_; }
    // The text's colour.
    void setInk(const QColor& color);
    // The lines drawn at the label's present width.
    QStringList shownLines() const;
    // Whether the text takes more lines than the label shows.
    bool cut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text's lines at a width of text, every one of them.
    QStringList linesAt(int width) const;
    int clamp(int height) const;

    int maxLines_;
};
