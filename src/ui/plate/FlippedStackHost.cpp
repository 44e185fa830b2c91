#include "ui/plate/FlippedStackHost.h"

#include <QVBoxLayout>

FlippedStackHost::FlippedStackHost(QBoxLayout* stack, QWidget* parent) : QWidget(parent), stack_(stack) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(stack_);
    // Whatever height is left over goes below the stack, never above it.
    outer->addStretch(1);
}
