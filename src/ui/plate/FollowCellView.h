#pragma once
// A table cell holding one on/off chip (a device's follow or suspend
// switch). The chip's objectName is the column's identifier, which the
// receiver of its clicked signal reads to know the column.
#include <QWidget>

class PlateCheck;

class FollowCellView : public QWidget {
    Q_OBJECT
public:
    explicit FollowCellView(const QString& ident, QWidget* parent = nullptr);
    PlateCheck* chip() const { return chip_; }

private:
    PlateCheck* chip_;
};
