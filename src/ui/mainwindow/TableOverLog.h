#pragma once
// The cue table over Test Mode's log: the log, while shown, takes the height
// TestLog::logHeight gives it at the bottom (four row pitches, down to two on
// a short window, never more than half), and the table all the rest.
#include <QPointer>
#include <QWidget>

class TableOverLog : public QWidget {
public:
    // Both become children of this view; `gap` lies between them.
    TableOverLog(QWidget* table, QWidget* log, int gap, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> table_;
    QPointer<QWidget> log_;
    int gap_;
};
