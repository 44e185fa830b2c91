// The look both tables of rows share: a selected row that reads, columns
// that stay inside the table at every width and keep what the operator
// dragged, and a time column that holds a whole clock.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/MonitorApp.h"

#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/CellInk.h"
#include "ui/mainwindow/MonitorCells.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Contrast.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/RowSelection.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TableLook : mainwindowtest::PlatedAppOnHome<MonitorApp> {
    void look(Plate::Mode mode, double scale) {
        Plate::setMode(mode);
        Plate::setScale(scale);
        Plate::applyPalette();
    }
    // Both tabs built and shown at a width.
    void build() {
        app.buildMonitorView();
        app.buildCuesView();
        for (QWidget* tab : {app.monitorView.data(), app.cuesView.data()}) tab->show();
    }
    void resizeTabs(int width) {
        for (QWidget* tab : {app.monitorView.data(), app.cuesView.data()}) tab->resize(width, 600);
        QApplication::processEvents();
    }
    std::vector<QTableView*> tables() const { return {app.monitorTable.data(), app.cuesTable.data()}; }
    static int columnOf(const QTableView* table, const char* id) {
        const auto* rows = qobject_cast<const TableRows*>(table->model());
        return rows ? int(rows->ids().indexOf(QString(id))) : -1;
    }
    // Every column ends inside the table's viewport, and together they fill
    // it when their least widths allow.
    static void expectInside(const QTableView* table, const std::string& where) {
        const QHeaderView* header = table->horizontalHeader();
        const int width = table->viewport()->width();
        int right = 0, total = 0;
        for (int i = 0; i < header->count(); ++i) {
            right = std::max(right, header->sectionViewportPosition(i) + header->sectionSize(i));
            total += header->sectionSize(i);
        }
        EXPECT_LE(right, width) << where << " " << table->objectName().toStdString();
        EXPECT_EQ(total, width) << where << " " << table->objectName().toStdString();
    }
};

}  // namespace

TEST_F(TableLook, ASelectedRowsInksReadOnTheSelection) {
    const CellInk roles[] = {CellInk::ink,  CellInk::inkContext, CellInk::inkFaint, CellInk::ok,
                             CellInk::warn, CellInk::alarm,      CellInk::mute};
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        build();
        const QColor ground = RowSelection::ground();
        for (CellInk role : roles)
            EXPECT_GE(Contrast::ratio(cellInkColor(role, true), ground), Contrast::readable)
                << Plate::rawValue(mode) << " role " << int(role);
        // Rows not selected keep the plate's own colours.
        for (CellInk role : roles) EXPECT_EQ(cellInkColor(role, false), cellInkColor(role));
        // Both tables lay the light selection under the row, also while the
        // keyboard is elsewhere.
        for (auto* table : tables())
            for (auto group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(table->palette().color(group, QPalette::Highlight), RowSelection::fill())
                    << Plate::rawValue(mode) << " " << table->objectName().toStdString();
    }
}

TEST_F(TableLook, TheColumnsStayInsideTheTableAtEveryScaleAndWidth) {
    for (double scale : {1.25, 1.5, 2.0}) {
        look(Plate::Mode::night, scale);
        build();
        for (int width : {700, 1040, 1600, 900}) {
            resizeTabs(width);
            for (auto* table : tables()) expectInside(table, std::to_string(scale) + " at " + std::to_string(width));
        }
        // The flexible columns take what a wider table gives.
        resizeTabs(1040);
        const int message = app.monitorTable->horizontalHeader()->sectionSize(columnOf(app.monitorTable, "message"));
        const int actions = app.cuesTable->horizontalHeader()->sectionSize(columnOf(app.cuesTable, "actions"));
        resizeTabs(1400);
        EXPECT_GT(app.monitorTable->horizontalHeader()->sectionSize(columnOf(app.monitorTable, "message")), message);
        EXPECT_GT(app.cuesTable->horizontalHeader()->sectionSize(columnOf(app.cuesTable, "actions")), actions);
    }
}

TEST_F(TableLook, AColumnTheOperatorDraggedKeepsItsWidth) {
    look(Plate::Mode::night, 1.25);
    build();
    resizeTabs(1200);
    for (auto* table : tables()) {
        QHeaderView* header = table->horizontalHeader();
        const int name = columnOf(table, table == app.monitorTable ? "message" : "name");
        ASSERT_GE(name, 0);
        // The operator drags the column's right edge 60 to the right.
        const int edge = header->sectionViewportPosition(name) + header->sectionSize(name) - 1;
        const int wanted = header->sectionSize(name) + 60;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        for (int x = edge + 10; x <= edge + 60; x += 10) QTest::mouseMove(header->viewport(), QPoint(x, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
        EXPECT_EQ(header->sectionSize(name), wanted) << table->objectName().toStdString();
        expectInside(table, "after the drag");
    }
    // A narrower window and back: the dragged widths come back as dragged.
    const int message = app.monitorTable->horizontalHeader()->sectionSize(columnOf(app.monitorTable, "message"));
    const int name = app.cuesTable->horizontalHeader()->sectionSize(columnOf(app.cuesTable, "name"));
    resizeTabs(800);
    for (auto* table : tables()) expectInside(table, "narrower");
    resizeTabs(1200);
    EXPECT_EQ(app.monitorTable->horizontalHeader()->sectionSize(columnOf(app.monitorTable, "message")), message);
    EXPECT_EQ(app.cuesTable->horizontalHeader()->sectionSize(columnOf(app.cuesTable, "name")), name);
}

TEST_F(TableLook, TheTimeColumnHoldsAWholeClockAtEveryScale) {
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        look(Plate::Mode::night, scale);
        build();
        resizeTabs(1040);
        const int width = app.monitorTable->horizontalHeader()->sectionSize(columnOf(app.monitorTable, "time"));
        for (const QString& clock : {QStringLiteral("22:38:19.123"), MonitorCells::widestClock(Plate::rowFont())})
            EXPECT_EQ(MonoCellView::shownText(clock, width), clock) << scale;
    }
}
