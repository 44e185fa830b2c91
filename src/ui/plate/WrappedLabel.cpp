/*
 * Has the base class count lines at no more than the maximum width.
 */
#include "ui/plate/WrappedLabel.h"

#include <algorithm>

WrappedLabel::WrappedLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

int WrappedLabel::heightForWidth(int width) const { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
