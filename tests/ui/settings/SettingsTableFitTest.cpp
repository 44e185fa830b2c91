// A Settings table whose columns are fitted, at the largest text, in a
// window made narrower step by step: every column stands inside the table
// with no horizontal scroll bar while the least widths allow it; the values
// read whole, and give their spare room before the state gives any; the
// state, once cut, ends in "…" and shows its whole text as its tip; only
// when nothing else can give is a value cut, with "…" and its whole text as
// its tip; the chip keeps its width; a longer value after a reload widens
// its column.
#include "ui/mainwindow/FittedColumns.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/settings/SettingsTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct FitRow {
    QString name, host, state;
};

struct SettingsTableFit : platetest::Plated {
    std::vector<FitRow> rows{
        {"Stage router", "127.0.0.1:9990", "connected \u2014 Smart Videohub 40x40 12G, 40 inputs, 40 outputs"},
        {"FOH", "127.100.100.200:9990", "no address"},
    };
    std::unique_ptr<QWidget> holder;
    SettingsTableView* table = nullptr;

    SettingsTableFit() {
        look(Plate::Mode::night, 2.0);
        Plate::applyPalette();
        holder = std::make_unique<QWidget>();
        auto* stack = new QVBoxLayout(holder.get());
        const auto text = [this](int row, const std::string& column) -> QString {
            const FitRow& r = rows[std::size_t(row)];
            if (column == "name") return r.name;
            if (column == "host") return r.host;
            if (column == "state") return r.state;
            return "Susp";
        };
        const auto cell = [this](SettingsTableView& t, int row, const std::string& column,
                                 QWidget* reusable) -> QWidget* {
            const FitRow& r = rows[std::size_t(row)];
            if (column == "name" || column == "host") {
                PlateField* field = t.editableCell(reusable, QString::fromStdString(column), {});
                field->setFont(Plate::rowFont());
                field->setText(column == "name" ? r.name : r.host);
                return field;
            }
            if (column == "chip") {
                auto* chip = qobject_cast<PlateButton*>(reusable);
                return chip ? chip : new PlateButton("Susp", PlateButton::Kind::quiet);
            }
            auto* state = qobject_cast<MonoCellView*>(reusable);
            if (!state) state = new MonoCellView;
            state->setText(r.state);
            return state;
        };
        table = new SettingsTableView(
            {{"name", "Name", 190}, {"host", "Host", 170}, {"chip", "Suspend", 72}, {"state", "", 230}},
            [this] { return int(rows.size()); }, text, cell, "a table");
        table->fitColumns({ColumnGive::value, ColumnGive::value, ColumnGive::never, ColumnGive::elides});
        stack->addWidget(table);
        holder->resize(2400, 400);
        holder->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
    }

    int width(int column) const { return table->horizontalHeader()->sectionSize(column); }
    static bool fieldReadsWhole(const PlateField* f) {
        const QMargins m = f->textMargins();
        return f->fontMetrics().horizontalAdvance(f->text()) <= f->contentsRect().width() - m.left() - m.right() - 4;
    }
    QString tipAt(int row, int column) const {
        QWidget* viewport = table->viewport();
        const QRect cell = table->visualRect(table->model()->index(row, column));
        QToolTip::hideText();
        QHelpEvent ask(QEvent::ToolTip, cell.center(), viewport->mapToGlobal(cell.center()));
        QApplication::sendEvent(viewport, &ask);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    }
};

TEST_F(SettingsTableFit, ColumnsStayInsideAndGiveWayInTheirOrderAsTheWindowNarrows) {
    auto* fitted = table->findChild<FittedColumns*>();
    ASSERT_TRUE(fitted);
    const auto needs = table->columnNeeds();
    ASSERT_EQ(needs.keep.size(), 4u);
    const int whole = std::accumulate(needs.keep.begin(), needs.keep.end(), 0);
    const int least = std::accumulate(needs.least.begin(), needs.least.end(), 0);
    ASSERT_LT(least, whole);
    int chipWidth = -1;
    bool stateCut = false, valueCut = false;
    for (int w = 2400; w >= 200; w -= 40) {
        holder->resize(w, 400);
        QApplication::processEvents();
        const std::string where = "at " + std::to_string(w);
        const int room = table->viewport()->width();
        if (room < least) break;
        // Inside the table, with no bar to scroll to a column.
        EXPECT_LE(table->horizontalHeader()->length(), room + 1) << where;
        EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << where;
        // The chip never gives.
        if (chipWidth < 0) chipWidth = width(2);
        EXPECT_EQ(width(2), chipWidth) << where;
        EXPECT_GE(width(2), table->cellWidget(0, "chip")->sizeHint().width()) << where;
        // The values read whole while the rest can give; past that, a value
        // cut ends in "…" and reads whole in its tip.
        for (int row = 0; row < 2; ++row)
            for (const char* column : {"name", "host"}) {
                auto* field = qobject_cast<PlateField*>(table->cellWidget(row, column));
                ASSERT_TRUE(field);
                if (room >= whole) {
                    EXPECT_TRUE(fieldReadsWhole(field)) << where << ": " << field->text().toStdString();
                    EXPECT_EQ(field->shownText(), field->text()) << where;
                } else if (field->shownText() != field->text()) {
                    valueCut = true;
                    EXPECT_TRUE(field->shownText().endsWith(QChar(0x2026))) << where;
                    QHelpEvent ask(QEvent::ToolTip, field->rect().center(), field->mapToGlobal(field->rect().center()));
                    QApplication::sendEvent(field, &ask);
                    EXPECT_EQ(QToolTip::text(), field->text()) << where;
                    QToolTip::hideText();
                }
            }
        // The state gives only once the values have given their spare room.
        if (width(3) < fitted->columns()[3].wanted) {
            EXPECT_LE(width(0), needs.keep[0]) << where;
            EXPECT_LE(width(1), needs.keep[1]) << where;
        }
        // Cut, it says so and shows its whole text as its tip.
        const QString state = rows[0].state;
        if (MonoCellView::fittingWidth(state) > width(3)) {
            stateCut = true;
            EXPECT_TRUE(MonoCellView::shownText(state, width(3)).endsWith(QChar(0x2026))) << where;
            EXPECT_EQ(tipAt(0, 3), state) << where;
        } else {
            EXPECT_TRUE(tipAt(0, 3).isEmpty()) << where;
        }
    }
    EXPECT_TRUE(stateCut) << "the narrowest window never cut the state";
    EXPECT_TRUE(valueCut) << "the narrowest window never cut a value";
}

TEST_F(SettingsTableFit, ALongerValueAfterAReloadWidensItsColumn) {
    holder->resize(1800, 400);
    QApplication::processEvents();
    const int before = width(1);
    rows[1].host = "stage-left-router.example.invalid:9990";
    table->reload();
    QApplication::processEvents();
    auto* field = qobject_cast<PlateField*>(table->cellWidget(1, "host"));
    ASSERT_TRUE(field);
    EXPECT_GT(width(1), before);
    EXPECT_TRUE(fieldReadsWhole(field)) << width(1);
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width() + 1);
}

}  // namespace
