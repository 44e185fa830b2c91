#pragma once
// The content of a scroll area that stacks from the top: rows grow downward
// from the top edge however tall the area is, and the host is as wide as the
// area shows, so they never scroll sideways. The host's height follows its
// stack.
#include <QWidget>

class QBoxLayout;

class FlippedStackHost : public QWidget {
    Q_OBJECT
public:
    explicit FlippedStackHost(QBoxLayout* stack, QWidget* parent = nullptr);
    QBoxLayout* stack() const { return stack_; }

private:
    QBoxLayout* stack_;
};
