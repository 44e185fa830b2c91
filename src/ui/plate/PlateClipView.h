#pragma once
// The viewport behind a ruled table: the cell colour under the rows.
#include <QPointer>
#include <QWidget>

class QTableView;

class PlateClipView : public QWidget {
    Q_OBJECT
public:
    explicit PlateClipView(QWidget* parent = nullptr);
    // The table it serves.
    QPointer<QTableView> ruledTable;

protected:
    void paintEvent(QPaintEvent* event) override;
};
