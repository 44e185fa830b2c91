#pragma once
// A label whose text wraps within its width, which is never more than its
// maximum. A column of rows asks each row its height for the column's whole
// width; a plain label would answer with the fewer lines it takes at that
// width, and the column would then squeeze its neighbours to fit the lines
// it really takes at its narrower maximum. This one answers for the width it
// will be given.
#include <QLabel>

class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
};
