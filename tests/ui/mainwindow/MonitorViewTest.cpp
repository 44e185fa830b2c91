// The Monitor tab as built: its pane, controls, table, column layout,
// scrolling and note placeholder; the cells' inks; and grabs of the tab with
// mixed rows in both modes at two text scales.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/MonitorApp.h"

#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/LastFieldLabel.h"
#include "ui/mainwindow/MonitorCells.h"
#include "ui/mainwindow/MonitorSampleRows.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct MonitorView : mainwindowtest::PlatedAppOnHome<MonitorApp> {
    QAbstractItemModel* model() { return app.monitorTable->model(); }
};

}  // namespace

TEST_F(MonitorView, BuiltWithItsPaneAndControls) {
    app.logPaused = true;
    app.newestOnTop = true;
    app.buildMonitorView();
    ASSERT_TRUE(app.monitorView);
    std::vector<std::string> lines;
    for (const auto& [name, field] : app.lastFields) {
        lines.push_back(name);
        ASSERT_TRUE(field.labelView);
        EXPECT_EQ(field.labelView->text().toStdString(), "—") << name;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"DMX", "MIDI", "MSC", "OSC", "VH"}));
    ASSERT_EQ(app.protoChips.size(), 11u);
    for (const auto& chip : app.protoChips) EXPECT_TRUE(chip->toggledOn());
    EXPECT_EQ(app.protoChips[0]->toolTip().toStdString(), "show / hide MSC rows");
    EXPECT_FALSE(app.mappedChip->toggledOn());
    EXPECT_EQ(app.holdButton->text().toStdString(), "Paused");
    EXPECT_EQ(app.holdButton->stateTint(), Plate::warn());
    EXPECT_EQ(app.newestButton->text().toStdString(), "Newest ⤒");
    for (auto* b : {app.holdButton.data(), app.nowButton.data(), app.clearLogButton.data(), app.newestButton.data()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // "Universe…" asks for one more Universe window.
    ASSERT_TRUE(app.universeBtn->isEnabled());
    app.universeBtn->click();
    EXPECT_EQ(app.universeWindowsAsked, 1);
    EXPECT_TRUE(app.gpioStrip->isHidden());

    app.logPaused = false;
    app.newestOnTop = false;
    app.buildMonitorView();
    EXPECT_EQ(app.holdButton->text().toStdString(), "Pause");
    EXPECT_FALSE(app.holdButton->stateTint());
    EXPECT_EQ(app.newestButton->text().toStdString(), "Newest ⤓");
}

TEST_F(MonitorView, PaneLinesShowTheLastMessage) {
    app.addRow("qlab", "OSC", "/early");  // before the tab: no line to show it
    app.buildMonitorView();
    EXPECT_EQ(app.lastFields.at("OSC").labelView->text().toStdString(), "—");
    struct Case {
        const char* proto;
        const char* triggered;
        const char* line;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"OSC", "", "OSC", "qlab · /go"},
        {"OSC", "▶ Intro", "OSC", "qlab · /go   ▶ Intro"},
        {"SysEx", "", "MIDI", "qlab · /go"},
        {"MSC", "▶ A", "MSC", "qlab · /go   ▶ A"},
    };
    for (const auto& c : cases) {
        app.addRow("qlab", c.proto, "/go", c.triggered);
        const auto& field = app.lastFields.at(c.line);
        // Within a frame of the last showing, the line waits for the next.
        EXPECT_TRUE(testsupport::waitUntil([&] { return field.labelView->text().toStdString() == c.text; }))
            << c.proto << c.triggered;
        EXPECT_EQ(field.label, c.text);
    }
    ASSERT_TRUE(app.flashTimer);
    EXPECT_TRUE(app.flashTimer->isActive());
    // Other words leave every line alone.
    for (const char* p : {"RULE", "FAULT", "system", "SEND"}) app.addRow("x", p, "other");
    EXPECT_EQ(app.lastFields.at("OSC").label, "qlab · /go   ▶ Intro");
    EXPECT_EQ(app.lastFields.at("DMX").label, "—");
}

TEST_F(MonitorView, APaneLineRepaintsAtTheDisplaysPaceWhateverTheRate) {
    app.buildMonitorView();
    const auto& field = app.lastFields.at("OSC");
    const auto began = platform::monoNow();
    int shownAtOnce = 0;
    constexpr int burst = 400;
    for (int i = 0; i < burst; ++i) {
        const std::string text = "/go/" + std::to_string(i);
        app.addRow("qlab", "OSC", text);
        if (field.labelView->text().toStdString() == "qlab · " + text) ++shownAtOnce;
    }
    const auto frames = (platform::monoNow() - began) / DisplayPace::frame;
    EXPECT_GE(shownAtOnce, 1);  // the first after a quiet frame shows at once
    EXPECT_LE(shownAtOnce, frames + 1);
    // The last of the burst shows by the next tick of the flash clock.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return field.labelView->text().toStdString() == "qlab · /go/" + std::to_string(burst - 1); }));
}

TEST_F(MonitorView, ALastMessageFromAnotherPartReachesItsLineAndTheBeacon) {
    app.buildMonitorView();
    app.showLastMessage("DMX", "ART 0:0:1 ch 12 → 255", "desk · ch 12 → 255   ▶ Blackout");
    EXPECT_EQ(app.lastFields.at("DMX").labelView->text().toStdString(), "desk · ch 12 → 255   ▶ Blackout");
    EXPECT_NE(app.lastFields.at("DMX").flashAt, platform::distantPastMono());  // it flashes
    ASSERT_TRUE(app.flashTimer);
    EXPECT_EQ(app.beacon.fields().lastIn, "ART 0:0:1 ch 12 → 255");

    // No line (Eos, GPIO) or a line the pane does not have: the beacon only.
    for (const char* field : {"", "EOS"}) {
        app.showLastMessage(field, std::string("EOS cue 1/5 fire ") + field, "no line shows this");
        EXPECT_EQ(app.beacon.fields().lastIn, std::string("EOS cue 1/5 fire ") + field);
    }
    for (const auto& [name, line] : app.lastFields) EXPECT_NE(line.label, "no line shows this") << name;
    EXPECT_EQ(app.lastFields.at("VH").label, "—");

    // Outside text is kept bounded, as a row's is.
    app.showLastMessage("VH", std::string(100000, 'x'), std::string(100000, 'y'));
    EXPECT_LT(app.lastFields.at("VH").label.size(), 100000u);
    EXPECT_LT(app.beacon.fields().lastIn.size(), 100000u);
}

TEST_F(MonitorView, TheOperatorsChipsOutliveARebuild) {
    app.buildMonitorView();
    app.addRow("desk", "OSC", "/go");
    app.addRow("Hub", "VH", "out 1 ← in 2");
    auto chipNamed = [this](const std::string& word) -> PlateButton* {
        for (const auto& c : app.protoChips)
            if (c->text().toStdString() == word) return c;
        return nullptr;
    };
    const auto chipStates = [this] {
        std::vector<bool> on;
        for (const auto& c : app.protoChips) on.push_back(c->toggledOn());
        return on;
    };
    // The operator's RX·TX view with Mapped, then one chip more.
    app.rxTxTapped();
    app.mappedTapped();
    QTest::mouseClick(chipNamed("SYS"), Qt::LeftButton);
    const auto before = chipStates();
    const auto active = app.activeProtos;

    app.buildMonitorView();  // as an interface change rebuilds the window
    EXPECT_EQ(chipStates(), before);
    EXPECT_TRUE(app.mappedChip->toggledOn());
    app.applyFilter();  // as the rebuild ends
    EXPECT_EQ(app.activeProtos, active);
    EXPECT_TRUE(app.mappedOnly);
    for (const auto& r : app.visibleRows) EXPECT_NE(r.proto, "VH");

    // "All" still brings every chip back.
    app.allProtosTapped();
    app.buildMonitorView();
    for (const auto& c : app.protoChips) EXPECT_TRUE(c->toggledOn()) << c->text().toStdString();
    EXPECT_FALSE(app.mappedChip->toggledOn());
}

TEST_F(MonitorView, CellInks) {
    using MonitorCells::Ink;
    struct Case {
        const char* proto;
        Ink proto_, message;
    };
    const std::vector<Case> cases = {
        {"FAULT", Ink::alarm, Ink::alarm},
        {"SEND", Ink::ok, Ink::ok},
        {"VH", Ink::ok, Ink::ok},
        {"RULE", Ink::ok, Ink::ok},
        {"system", Ink::inkFaint, Ink::inkFaint},
        {"OSC", Ink::inkContext, Ink::ink},
        {"fault", Ink::inkContext, Ink::ink},  // exact words only
    };
    for (const auto& c : cases) {
        const MonRow row("12:00:01.250", "desk", c.proto, "msg", "▶ A");
        EXPECT_EQ(MonitorCells::cell(row, "proto"), (MonitorCells::Cell{c.proto, c.proto_})) << c.proto;
        EXPECT_EQ(MonitorCells::cell(row, "message"), (MonitorCells::Cell{"msg", c.message})) << c.proto;
        EXPECT_EQ(MonitorCells::cell(row, ""), (MonitorCells::Cell{"msg", c.message})) << c.proto;
        EXPECT_EQ(MonitorCells::cell(row, "time"), (MonitorCells::Cell{"12:00:01.250", Ink::inkFaint}));
        EXPECT_EQ(MonitorCells::cell(row, "source"), (MonitorCells::Cell{"desk", Ink::inkContext}));
    }
    EXPECT_EQ(MonitorCells::cell(MonRow("t", "s", "OSC", "m", "▷ held"), "triggered").ink, Ink::mute);
    EXPECT_EQ(MonitorCells::cell(MonRow("t", "s", "OSC", "m", "▶ fired"), "triggered").ink, Ink::ok);
    EXPECT_EQ(MonitorCells::color(Ink::alarm), Plate::alarm());
}

// A cell's text drawn without measuring it is one that measuring would have
// left whole: the drawn row is the same either way.
TEST_F(MonitorView, ACellDrawnUnmeasuredIsOneMeasuringLeavesWhole) {
    const QString alphabet = [] {
        QString all;
        for (char c = 0x20; c < 0x7f; ++c) all += QChar(c);
        return all;
    }();
    const QString samples[] = {alphabet, QString(120, QChar('W')), QString(120, QChar('@')),
                               QStringLiteral("U512/1 = 255 /eos/out/event/cue/1/2256/fire 00:00:00.000")};
    for (double scale : {1.0, 1.25, 2.0}) {
        Plate::setScale(scale);
        const QFont font = Plate::rowFont();
        const QFontMetricsF m(font);
        int unmeasured = 0;
        for (const QString& sample : samples)
            for (int length = 1; length <= sample.size(); length += 7)
                for (double width = 4; width < 900; width += 13.5) {
                    const QString text = sample.left(length);
                    if (!MonoCellView::fitsUnmeasured(text, font, m, width)) continue;
                    ++unmeasured;
                    EXPECT_LE(m.horizontalAdvance(text), width) << scale << " " << text.toStdString();
                    EXPECT_EQ(m.elidedText(text, Qt::ElideRight, width), text) << scale << " " << width;
                }
        EXPECT_GT(unmeasured, 50) << scale;
        // A row's message in its column is drawn unmeasured; a text beyond
        // ASCII is always measured.
        EXPECT_TRUE(MonoCellView::fitsUnmeasured(QStringLiteral("/cue/12/go"), font, m, 400)) << scale;
        EXPECT_FALSE(MonoCellView::fitsUnmeasured(QStringLiteral("▶ Cue"), font, m, 400)) << scale;
        EXPECT_FALSE(MonoCellView::fitsUnmeasured(QStringLiteral("a\tb"), font, m, 400)) << scale;
    }
}

// A long text is measured only as far as its cut can reach, and is drawn
// as measuring all of it would draw it: whole, or cut with the ellipsis at
// the same character.
TEST_F(MonitorView, ALongCellTextIsCutWhereMeasuringAllOfItCutsIt) {
    QString alphabet;
    for (char c = 0x20; c < 0x7f; ++c) alphabet += QChar(c);
    const QString samples[] = {alphabet.repeated(11), QString(1024, QChar('W')), QString(1024, QChar('i')),
                               QStringLiteral("U512/1 = 255 /eos/out/event/cue/1/2256/fire ").repeated(20),
                               QStringLiteral("▶ Cue 12 ").repeated(60), QStringLiteral("a\tb ").repeated(200)};
    for (double scale : {1.0, 1.25, 2.0}) {
        Plate::setScale(scale);
        const QFont font = Plate::rowFont();
        const QFontMetricsF m(font);
        for (const QString& sample : samples)
            for (int length : {1, 8, 40, 97, 300, 1024})
                for (double width = 0; width < 900; width += 17.25) {
                    const QString text = sample.left(length);
                    ASSERT_EQ(MonoCellView::fitted(text, font, m, width), m.elidedText(text, Qt::ElideRight, width))
                        << scale << " " << width << " " << text.left(20).toStdString();
                }
    }
}

TEST_F(MonitorView, NotePlaceholderFollowsTheSelection) {
    app.buildMonitorView();
    app.addRow("a", "OSC", "/one");
    app.addRow("b", "OSC", "/two");
    app.reloadMonitor(true);
    ASSERT_EQ(model()->rowCount(), 2);
    app.displayedRows[1].time = "12:00:01.250";
    app.monitorTable->selectRow(1);
    EXPECT_EQ(app.noteField->placeholderText().toStdString(),
              "note inserts below the selected 12:00:01.250 row — Enter posts");
    // A reload keeps the selected row by its identity, wherever it lands.
    app.newestOnTop = true;
    app.reloadMonitor(true);
    EXPECT_EQ(app.monitorTable->selectionModel()->selectedRows().front().row(), 0);
    app.monitorTable->clearSelection();
    EXPECT_EQ(app.noteField->placeholderText().toStdString(), "log a note… (Enter on empty = timestamp mark)");
}

TEST_F(MonitorView, OneScrollObserverAfterTwoBuilds) {
    for (int i = 0; i < 200; ++i) app.addRow("s", "OSC", std::to_string(i));
    app.buildMonitorView();
    QWidget oldWindow;  // an old window lingers until it is deleted
    app.monitorView->setParent(&oldWindow);
    QPointer<QTableView> firstTable = app.monitorTable;
    app.buildMonitorView();
    for (auto* t : {firstTable.data(), app.monitorTable.data()}) {
        t->parentWidget()->resize(800, 500);
        t->parentWidget()->show();
    }
    ASSERT_GT(app.monitorTable->verticalScrollBar()->maximum(), 0);

    firstTable->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(app.lastUserScroll, platform::distantPastMono());
    const auto before = platform::monoNow();
    app.monitorTable->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_GE(app.lastUserScroll, before);
    // Programmatic scrolling is no operator's gesture.
    const auto stamped = app.lastUserScroll;
    app.monitorTable->scrollToTop();
    EXPECT_EQ(app.lastUserScroll, stamped);
    // Scrolled away from the newest rows, the table stops following them.
    EXPECT_FALSE(app.shouldAutoScroll());
    app.monitorTable->scrollToBottom();
    EXPECT_TRUE(app.shouldAutoScroll());
}

TEST_F(MonitorView, ColumnLayoutIsKeptAndABadOneDropped) {
    app.buildMonitorView();
    auto* header = app.monitorTable->horizontalHeader();
    EXPECT_EQ(model()->headerData(3, Qt::Horizontal).toString().toStdString(), "MESSAGE");
    EXPECT_EQ(header->sectionSize(0), int(Plate::colW(120)));
    header->moveSection(4, 0);  // the operator drags Triggered to the front
    header->resizeSection(1, 200);
    const QByteArray state = header->saveState();
    defaults.setBytes("monitor-columns", std::string(state.constData(), std::size_t(state.size())));
    app.buildMonitorView();
    EXPECT_EQ(app.monitorTable->horizontalHeader()->visualIndex(4), 0);
    EXPECT_EQ(app.monitorTable->horizontalHeader()->sectionSize(1), 200);

    defaults.setBytes("monitor-columns", "not a header state");
    app.buildMonitorView();
    EXPECT_FALSE(defaults.bytes("monitor-columns"));
    EXPECT_EQ(app.monitorTable->horizontalHeader()->visualIndex(4), 4);
}

TEST_F(MonitorView, HeldRowsOnATrimNeverPassWhatCanShow) {
    app.activeProtos = {"OSC"};
    for (int i = 0; i < 2256; ++i) app.addRow("s", i < 2200 ? "MSC" : "OSC", std::to_string(i));
    app.logPaused = true;
    app.addRow("s", "OSC", "waits");  // trims: 56 OSC rows and this one remain
    EXPECT_EQ(app.visibleRows.size(), 57u);
    EXPECT_EQ(app.heldRows, 1);  // counted as any held row is
    for (int i = 0; i < 300; ++i) app.addRow("s", "OSC", "more");
    EXPECT_EQ(app.heldRows, 301);
    app.activeProtos = {"MSC"};  // every kept row hidden by the next trim
    for (int i = 0; i < 2000; ++i) app.addRow("s", "MSC", "hidden");
    EXPECT_LE(std::size_t(app.heldRows), app.visibleRows.size());
}

TEST_F(MonitorView, Grabs) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "mainwindow";
    std::filesystem::create_directories(dir);
    monitortest::addSampleRows(app, 40);
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 1.5}) {
            Plate::setMode(mode);
            Plate::setScale(scale);
            Plate::applyPalette();
            app.buildMonitorView();
            // A row the view shows as it follows the newest.
            const int selected = app.monitorTable->model()->rowCount() - 2;
            app.monitorTable->selectRow(selected);
            auto* tab = app.monitorView.data();
            tab->setAutoFillBackground(true);
            tab->resize(1040, 760);
            tab->show();
            QApplication::processEvents();
            const auto name = "monitor-" + Plate::rawValue(mode) + "-" + (scale == 1.25 ? "1.25" : "1.5") + ".png";
            const QImage shot = platetest::grabOf(*tab);
            EXPECT_TRUE(shot.save(QString::fromStdString((dir / name).string()))) << name;
            // The selected row stands apart from the newest below it, at the
            // viewport's right end, above the letters.
            const auto endOf = [&](int row) {
                const QWidget* viewport = app.monitorTable->viewport();
                return shot.pixelColor(viewport->mapTo(
                    tab, QPoint(viewport->width() - 4, app.monitorTable->rowViewportPosition(row) + 3)));
            };
            EXPECT_GT(platetest::apart(endOf(selected), endOf(selected + 1)), 24) << name;
        }
    }
}
