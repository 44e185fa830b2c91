// The cue table as built: its columns and header, what each row shows, the
// switches and clicks, the commands, a manual slider cut short by a reload,
// and grabs of the tab.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/CueTableFixture.h"

#include "support/TestSupport.h"
#include "ui/plate/GroupHeaderCellView.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateHeaderView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using cuerow::CameraHeader;
using cuerow::CameraLinkRow;
using cuerow::Entry;
using cuerow::Header;
using cuerow::Spacer;
using Kind = CueCells::Kind;
using Ink = CueCells::Ink;

using cuetabletest::cue;
using cuetabletest::CueTable;

}  // namespace

TEST_F(CueTable, ColumnsHeaderAndSections) {
    app.doc.entries = {cue("Loose", std::nullopt), cue("One", "Act 1"), cue("Two", " Act 1 "),
                       cue("Three", "Act 1", false)};
    app.doc.disabledGroups = std::vector<std::string>{"Act 1"};
    app.collapsedGroups = {"Act 1"};
    build();
    QStringList titles;
    for (int i = 0; i < app.cuesTable->model()->columnCount(); ++i)
        titles << app.cuesTable->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"ON", "", "NAME", "TRIGGER", "LEVEL", "MANUAL", "ACTIONS"}));
    auto* header = static_cast<PlateHeaderView*>(app.cuesTable->horizontalHeader());
    EXPECT_EQ(header->houseTip(), QString::fromUtf8(CueCells::headerTip));
    // The switches' column keeps its width; the name takes a share of the
    // room the table has over what the columns want.
    EXPECT_EQ(header->sectionSize(column("on")), int(Plate::colW(48)));
    EXPECT_GE(header->sectionSize(column("name")), int(Plate::colW(192)));

    // A collapsed, switched-off group of three counts the blank-padded name.
    const int h = rowOf(Header{"Act 1"});
    EXPECT_EQ(app.cueCell(h, "name").text, "\u25B8  ACT 1  (3)  \u2014 OFF");
    EXPECT_FALSE(app.cueCell(h, "name").on);
    EXPECT_EQ(app.cueCell(h, "actions").kind, Kind::rule);
    const auto groupSwitch = app.cueCell(h, "on");
    EXPECT_EQ(groupSwitch.kind, Kind::groupSwitch);
    EXPECT_EQ(groupSwitch.text, "Off");
    EXPECT_NE(groupSwitch.tip.find("Ctrl-click On"), std::string::npos);
    // The spacer is half a row pitch; nothing sits in it and it cannot be
    // selected, nor can the header.
    const int s = rowOf(Spacer{});
    EXPECT_EQ(app.cuesTable->rowHeight(s), int(Plate::rowPitch() / 2));
    for (int r : {s, h}) {
        app.cuesTable->selectRow(r);
        EXPECT_TRUE(app.cuesTable->selectionModel()->selectedRows().isEmpty()) << r;
    }
    app.cuesTable->selectRow(0);
    EXPECT_EQ(app.cuesTable->selectionModel()->selectedRows().size(), 1);
}

TEST_F(CueTable, EntryRowsAndTheirSwitches) {
    app.doc.entries = {cue("Loose", std::nullopt), cue("Held", "FX"), cue("Off", "FX", false)};
    auto exits = cue("Exits", "Live");
    exits.exitActions = {action::Wait{.ms = 5}};
    app.doc.entries.push_back(exits);
    app.doc.disabledGroups = std::vector<std::string>{"FX"};
    build();
    // The indent is the name's alone: every switch keeps to its column.
    struct Case {
        const char* what;
        std::size_t entry;
        bool testMode;
        double indent, alpha;
        bool enabled;
        Ink name;
    };
    const Case cases[] = {
        {"ungrouped, live", 0, false, 0, 1.0, true, Ink::ink},
        {"on in a group that is off", 1, false, 16, 0.35, true, Ink::mute},
        {"off in a group that is off", 2, false, 16, 0.35, true, Ink::mute},
        {"grouped, live", 3, false, 16, 1.0, true, Ink::ink},
        {"Test Mode greys every switch", 3, true, 16, 0.4, false, Ink::ink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.testMode = c.testMode;
        app.reloadCues();
        const int r = rowOf(Entry{c.entry});
        const auto on = app.cueCell(r, "on");
        EXPECT_EQ(on.kind, Kind::entrySwitch);
        EXPECT_EQ(on.indent, 0);
        EXPECT_EQ(on.alpha, c.alpha);
        EXPECT_EQ(on.enabled, c.enabled);
        EXPECT_EQ(on.tip, CueCells::entrySwitchTip);
        EXPECT_EQ(CueControls::acts(on, CueControls::Part::chip), c.enabled);
        EXPECT_EQ(app.cueCell(r, "name").ink, c.name);
        EXPECT_EQ(app.cueCell(r, "name").indent, c.indent);
        const QRect cell = app.cuesTable->visualRect(app.cuesTable->model()->index(r, column("on")));
        const QRectF chip = CueControls::chipRect(QRectF(cell), Plate::chipH());
        EXPECT_EQ(chip.width(), 44);
        EXPECT_TRUE(QRectF(cell).contains(chip)) << chip.x() << " " << chip.width() << " in " << cell.width();
    }
    app.testMode = false;
    app.reloadCues();
    EXPECT_EQ(app.cueCell(rowOf(Entry{3}), "actions").text, "log \u201Chi\u201D  \u21E0 wait 5 ms");
}

TEST_F(CueTable, LevelChipsAndTriggerText) {
    // Heard and live, heard and off, unheard.
    EXPECT_EQ(CueCells::levelCell(128, true),
              (CueCells::Cell{.kind = Kind::level, .text = "50%  128", .ink = Ink::ok, .on = true}));
    EXPECT_EQ(CueCells::levelCell(128, false).ink, Ink::mute);
    EXPECT_EQ(CueCells::levelCell(std::nullopt, true),
              (CueCells::Cell{.kind = Kind::level, .text = "\u2014", .ink = Ink::inkFaint, .on = false}));

    GPIOBoxDef box;
    box.name = "Door";
    box.inputChannels = std::vector<GPIOChannel>{GPIOChannel{.name = " Stage left "}};
    const std::vector<GPIOBoxDef> boxes{box};
    struct Case {
        Trigger trigger;
        std::string text;
    };
    const Case cases[] = {
        {trigger::GpioInput{.input = 1, .device = "Door"}, "GPIO Door in 1 \u00B7 Stage left closed"},
        {trigger::GpioInput{.input = 1, .closed = false, .device = "Door"}, "GPIO Door in 1 \u00B7 Stage left open"},
        {trigger::GpioInput{.input = 2, .device = "Door"},
         Trigger(trigger::GpioInput{.input = 2, .device = "Door"}).summary()},
        {trigger::GpioInput{.input = 1, .device = "Gate"},
         Trigger(trigger::GpioInput{.input = 1, .device = "Gate"}).summary()},
        {trigger::OscAddress{.address = "/go"}, Trigger(trigger::OscAddress{.address = "/go"}).summary()},
    };
    for (const auto& c : cases) EXPECT_EQ(CueCells::triggerListText(c.trigger, boxes), c.text);
}

TEST_F(CueTable, SwitchesAndClicks) {
    app.doc.entries = {cue("A", "FX", false), cue("B", "FX", false), cue("C", "FX")};
    build();
    const int h = rowOf(Header{"FX"});
    // A click in "on" never folds; a click on the title does, and the next
    // launch starts folded.
    app.cuesTableClicked(h, "on");
    EXPECT_TRUE(app.collapsedGroups.empty());
    const QRect title = app.cuesTable->visualRect(app.cuesTable->model()->index(h, column("name")));
    QTest::mouseClick(app.cuesTable->viewport(), Qt::LeftButton, {}, title.center());
    EXPECT_EQ(app.collapsedGroups, (std::set<std::string>{"FX"}));
    {
        platform::UserDefaults again(platform::UserDefaults::standardPath());
        MonitorApp next(again);
        EXPECT_EQ(next.collapsedGroups, (std::set<std::string>{"FX"}));
    }
    app.cuesTableClicked(h, "name");
    EXPECT_TRUE(app.collapsedGroups.empty());

    // Off, then Ctrl-click on: the cues that were off come on, counted. A
    // click on the switch neither folds nor selects.
    click(h, "on", CueControls::Part::chip);
    ASSERT_FALSE(app.groupEnabled("FX"));
    EXPECT_TRUE(app.collapsedGroups.empty());
    EXPECT_FALSE(app.doc.entries[0].enabled);
    click(rowOf(Header{"FX"}), "on", CueControls::Part::chip, Qt::ControlModifier);
    EXPECT_TRUE(app.groupEnabled("FX"));
    EXPECT_TRUE(app.doc.entries[0].enabled && app.doc.entries[1].enabled);
    const auto said = messages();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[said.size() - 2], "Ctrl: 2 individually-off cue(s) in 'FX' switched on");
    EXPECT_EQ(said.back(), "group 'FX' enabled");

    // The cue switch saves and writes no row.
    const auto rowsBefore = app.rows.size();
    const int persisted = app.persisted;
    click(rowOf(Entry{2}), "on", CueControls::Part::chip);
    EXPECT_FALSE(app.doc.entries[2].enabled);
    EXPECT_EQ(app.persisted, persisted + 1);
    EXPECT_EQ(app.rows.size(), rowsBefore);
    EXPECT_TRUE(app.cuesTable->selectionModel()->selectedRows().isEmpty());

    // A press let go outside its switch changes nothing; in Test Mode a
    // switch does not act.
    QTest::mousePress(app.cuesTable->viewport(), Qt::LeftButton, {}, controlAt(rowOf(Entry{2}), "on", CueControls::Part::chip));
    QTest::mouseRelease(app.cuesTable->viewport(), Qt::LeftButton, {},
                        controlAt(rowOf(Entry{2}), "trigger", CueControls::Part::chip));
    QApplication::processEvents();
    EXPECT_FALSE(app.doc.entries[2].enabled);
    app.toggleTestMode();
    click(rowOf(Entry{2}), "on", CueControls::Part::chip);
    EXPECT_FALSE(app.doc.entries[2].enabled);
    EXPECT_EQ(app.persisted, persisted + 1);
}

TEST_F(CueTable, RemoveAsksAndChecksItIsTheSameCue) {
    app.doc.entries = {cue("Keep", std::nullopt), cue("Gone", std::nullopt)};
    build();
    app.cuesTable->selectRow(1);
    app.removeEntry();
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->caption, "confirm removal");
    EXPECT_EQ(app.sheet->message, "cue \u201CGone\u201D");
    EXPECT_EQ(app.sheet->note, "there is no undo \u2014 the document saves immediately");
    EXPECT_EQ(app.sheet->confirmTitle, "Remove");
    EXPECT_EQ(app.doc.entries.size(), 2u);  // nothing before the confirm
    // The table changed under the sheet: another cue sits there now.
    auto confirm = app.sheet->action;
    app.doc.entries[1] = cue("Other", std::nullopt);
    confirm();
    EXPECT_EQ(app.doc.entries.size(), 2u);
    // Asked again for the cue that is there: gone, said.
    app.reloadCues();
    app.cuesTable->selectRow(1);
    app.removeEntry();
    app.sheet->action();
    ASSERT_EQ(app.doc.entries.size(), 1u);
    EXPECT_EQ(app.doc.entries[0].name, "Keep");
    EXPECT_EQ(messages().back(), "removed entry 'Other'");
}

TEST_F(CueTable, DuplicateArrivesOffAfterItsSource) {
    app.doc.entries = {cue("Go", "FX"), cue("Next", "FX")};
    build();
    app.cuesTable->selectRow(rowOf(Entry{0}));
    app.duplicateEntry();
    ASSERT_EQ(app.doc.entries.size(), 3u);
    const auto& copy = app.doc.entries[1];
    EXPECT_EQ(copy.name, "Go copy");
    EXPECT_FALSE(copy.enabled);
    EXPECT_NE(copy.id, app.doc.entries[0].id);
    EXPECT_EQ(copy.group, app.doc.entries[0].group);
    EXPECT_EQ(copy.trigger, app.doc.entries[0].trigger);
    const auto selected = app.cuesTable->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), rowOf(Entry{1}));
    EXPECT_EQ(messages().back(), "duplicated 'Go' \u2192 'Go copy' (arrives off)");
    app.duplicateEntry();
    EXPECT_EQ(app.doc.entries[2].name, "Go copy copy");
    // Folded: the copy has no row and nothing is selected.
    app.collapsedGroups = {"FX"};
    app.reloadCues();
    app.cuesTable->clearSelection();
    app.editSelected(rowOf(Header{"FX"}));  // a header opens nothing
    EXPECT_TRUE(app.editorRequests.empty());
}

TEST_F(CueTable, CueFromAMonitorRowCutsByCharacter) {
    build();
    // 100 characters, each two bytes or more, one with a combining accent:
    // a cut by bytes would break a character.
    std::string message;
    for (int i = 0; i < 99; ++i) message += "\u00E9";
    message = "e\u0301" + message;
    MonRow row("12:00:00.000", "desk", "OSC", message, "", Trigger(trigger::OscAddress{.address = "/x"}));
    app.createCueFromRow(row);
    ASSERT_EQ(app.doc.entries.size(), 1u);
    const auto& made = app.doc.entries[0];
    std::string first40 = "e\u0301", first60 = "e\u0301";
    for (int i = 0; i < 39; ++i) first40 += "\u00E9";
    for (int i = 0; i < 59; ++i) first60 += "\u00E9";
    EXPECT_EQ(made.name, "from desk \u2014 " + first40);
    EXPECT_FALSE(made.enabled);
    EXPECT_EQ(messages().back(), "cue created (off) from: " + first60);
    EXPECT_EQ(app.cuesTabShown, 1);
    // Opened as an existing cue: the editor's Cancel leaves it in the table.
    ASSERT_EQ(app.editorRequests.size(), 1u);
    EXPECT_FALSE(app.editorRequests[0].isNew);
    EXPECT_EQ(app.editorRequests[0].entry.id, made.id);
    EXPECT_EQ(app.doc.entries.size(), 1u);
    // A row without a suggested trigger makes nothing; Add only asks.
    app.createCueFromRow(MonRow("12:00:00.000", "desk", "OSC", "x"));
    app.addEntry();
    EXPECT_EQ(app.doc.entries.size(), 1u);
    EXPECT_TRUE(app.editorRequests.back().isNew);
    EXPECT_EQ(app.editorRequests.back().entry.name, "New entry");
}

TEST_F(CueTable, ASliderCutShortByAReloadIsLetGo) {
    CameraLink link;
    link.camera = "Cam A";
    link.param = "iris";
    link.slot = "Main";
    link.channel = 3;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link};
    app.manualOverrides[link.id] = 128;  // the slider moves only for a link taken by hand
    build();
    const int r = rowOf(CameraLinkRow{0});
    EXPECT_EQ(app.cueCell(rowOf(CameraHeader{"Cam A"}), "name").text,
              "\u25BE  CAM A  (1)  \u2014 no camera by that name");
    EXPECT_EQ(app.cueCell(r, "level"),
              (CueCells::Cell{.kind = Kind::level, .text = "50%  128", .ink = Ink::warn, .on = true}));
    auto* cell = widgetAt<OverrideCellView>(r, "override");
    ASSERT_TRUE(cell);
    QTest::mousePress(cell->slider(), Qt::LeftButton, {}, cell->slider()->rect().center());
    ASSERT_EQ(app.draggingOverride, link.id);
    // The reload deletes the cell under the hand; no release comes.
    app.reloadCues();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app.draggingOverride);
}

namespace {

// How many pixels of a picture's area are of a colour, within a tolerance
// for the edges of anti-aliased letters.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            n += platetest::near(image.pixelColor(x, y), colour, 40);
    return n;
}

}  // namespace

// The Cues tab at 1200 × 640 on its own ground, grabbed and saved for review.
static QImage grabCuesTab(QWidget* tab, const std::filesystem::path& file) {
    tab->setAutoFillBackground(true);
    tab->resize(1200, 640);
    QApplication::processEvents();
    QImage image = platetest::grabOf(*tab);
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    return image;
}

// The tab with long group and camera names: every header's title is drawn to
// its last letter, across the columns after the name's.
TEST_F(CueTable, Grabs) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "cues";
    std::filesystem::create_directories(dir);
    app.doc.entries = {cue("House to half", std::nullopt),
                       cue("Blackout", "Act 1"),
                       cue("Sting", "Act 1", false),
                       cue("Rain", "Act 2"),
                       cue("Thunder", "Act 2"),
                       cue("Interval", "Interval and house lights")};
    auto level = cue("Fader at half", "Act 1");
    level.trigger = trigger::DmxLevel{.slot = "Main", .channel = 1, .lo = 128};
    app.doc.entries.push_back(level);
    app.doc.disabledGroups = std::vector<std::string>{"Interval and house lights"};
    app.collapsedGroups = {"Act 2"};
    CameraLink link;
    link.camera = "Cam A";
    link.param = "iris";
    link.slot = "Main";
    link.channel = 3;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link};
    // A sweep on one cue, a fade on another, a folded group standing in for
    // its fired cue.
    const auto now = platform::monoNow();
    app.sweep[app.doc.entries[1].id] = {now - std::chrono::milliseconds(600), 1.5};
    app.firedAt[app.doc.entries[0].id] = now - std::chrono::milliseconds(1000);
    app.firedAt[app.doc.entries[3].id] = now;
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 1.5, 2.0}) {
            Plate::setMode(mode);
            Plate::setScale(scale);
            Plate::applyPalette();
            build();
            app.flashCueRows(now);
            app.cuesTable->selectRow(rowOf(Entry{2}));  // the fade on the first cue shows
            auto* tab = app.cuesView.data();
            const std::string look = Plate::rawValue(mode) + "-" + (scale == 1.25 ? "1.25" : scale == 1.5 ? "1.5" : "2.0");
            SCOPED_TRACE(look);
            const QImage image = grabCuesTab(tab, dir / ("cues-" + look + ".png"));
            // The selected row stands apart from a row of the same group
            // that is not, at the blank end of the last column.
            const auto endOf = [&](int row) {
                const QRect r = app.cuesTable->visualRect(app.cuesTable->model()->index(row, 0));
                const QWidget* viewport = app.cuesTable->viewport();
                return image.pixelColor(viewport->mapTo(tab, QPoint(viewport->width() - 4, r.top() + 3)));
            };
            EXPECT_GT(platetest::apart(endOf(rowOf(Entry{2})), endOf(rowOf(Entry{6}))), 24);
            const QPoint origin = app.cuesTable->viewport()->mapTo(tab, QPoint());
            for (int row : {rowOf(Header{"Interval and house lights"}), rowOf(CameraHeader{"Cam A"})}) {
                const auto title = app.cueCell(row, "name");
                const QString text = QString::fromStdString(title.text);
                const QFontMetricsF m(GroupHeaderCellView::attrs(title.on).font);
                const QRect name = app.cuesTable->visualRect(app.cuesTable->model()->index(row, column("name")));
                const double start = origin.x() + name.left() + 2;
                const QRect last(int(start + m.horizontalAdvance(text.chopped(1))), origin.y() + name.top(),
                                 int(m.horizontalAdvance(text.right(1))), name.height());
                ASSERT_GT(last.left(), origin.x() + name.right()) << "the title fits its column: no test";
                EXPECT_GE(pixelsOf(image, last, GroupHeaderCellView::attrs(title.on).color), 2) << title.text;
            }
        }
    }
}

// Test Mode's log in the picture: four row pitches high at the foot of the
// tab, its frame line where the table above it ends.
TEST_F(CueTable, TestModeGrabs) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "cues";
    std::filesystem::create_directories(dir);
    auto door = cue("Door", "FX");
    door.exitActions = {action::LogMessage{.text = "shut"}};
    app.doc.entries = {cue("Go 1", std::nullopt), door, cue("Spare", "FX", false)};
    app.toggleTestMode();
    for (int i = 1; i <= 6; ++i) app.appendTestLog("\u25B6 Go 1 \u2014 log \u201Cstep " + std::to_string(i) + "\u201D \u2192 ok");
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 1.5, 2.0}) {
            Plate::setMode(mode);
            Plate::setScale(scale);
            Plate::applyPalette();
            build();
            auto* tab = app.cuesView.data();
            const std::string look = Plate::rawValue(mode) + "-" + (scale == 1.25 ? "1.25" : scale == 1.5 ? "1.5" : "2.0");
            SCOPED_TRACE(look);
            const QImage image = grabCuesTab(tab, dir / ("cues-tab-testmode-" + look + ".png"));
            const int top = tab->height() - int(Plate::rowPitch() * 4);
            EXPECT_TRUE(platetest::near(image.pixelColor(tab->width() - 40, top), Plate::frameLine(), 2))
                << platetest::hex(image.pixelColor(tab->width() - 40, top));
        }
    }
}

// A tick works out only the rows on screen; every row, on screen or
// scrolled into view before the next tick, shows what a pass over the whole
// table gives at that tick: sweeps, fades, folded headers standing in for
// their cues.
TEST_F(CueTable, TheFlashOfEveryRowIsAsAtTheTickWhereverItIsScrolled) {
    for (int i = 0; i < 300; ++i)
        app.doc.entries.push_back(cue("cue " + std::to_string(i),
                                      i < 100 ? std::optional<std::string>("folded " + std::to_string(i / 10))
                                      : i < 280 ? std::optional<std::string>("open " + std::to_string(i / 30))
                                                : std::nullopt));
    for (int g = 0; g < 10; g += 2) app.collapsedGroups.insert("folded " + std::to_string(g));
    build();
    const auto now = platform::monoNow();
    for (std::size_t i = 0; i < app.doc.entries.size(); i += 3)
        app.firedAt[app.doc.entries[i].id] = now - std::chrono::milliseconds(i * 11 % 3200);
    for (std::size_t i = 1; i < app.doc.entries.size(); i += 29)
        app.sweep[app.doc.entries[i].id] = {now - std::chrono::milliseconds(i * 7 % 1500), 1.5};
    app.cuesTable->scrollToTop();
    app.flashCueRows(now);
    EXPECT_LT(app.cueFlashes.size(), app.cueDisplayRows.size());  // the rows on screen only

    const auto whole = FireFlash::cueRows(app.cueDisplayRows, app.doc.entries, app.collapsedGroups, app.firedAt,
                                          app.sweep, now);
    for (bool scrolled : {false, true}) {
        if (scrolled) app.cuesTable->scrollToBottom();
        for (std::size_t r = 0; r < app.cueDisplayRows.size(); ++r)
            ASSERT_EQ(app.cueRowFlashOf(r), whole[r]) << "row " << r << (scrolled ? " scrolled" : "");
    }
    // A cue off the rows worked out, marked after the tick, shows its fade's
    // start until the next one, never more than the peak.
    const auto late = std::size_t(rowOf(Entry{151}));
    ASSERT_GE(late, app.cueFlashFirst + app.cueFlashes.size());
    app.firedAt[app.doc.entries[151].id] = now + std::chrono::milliseconds(20);
    EXPECT_EQ(app.cueRowFlashOf(late), (FireFlash::RowFlash{0.3, std::nullopt}));
}

// The test buttons' column stands only in Test Mode: outside it, it holds
// nothing and its room goes to the texts; the TEST MODE chip brings it
// back, as wide as its buttons need, and takes it away again.
TEST_F(CueTable, TheTestButtonsColumnStandsOnlyInTestMode) {
    app.doc.entries = {cue("House to half for the second act", "Act 1"), cue("Blackout", std::nullopt)};
    build();
    auto* header = app.cuesTable->horizontalHeader();
    const int test = column("test"), name = column("name");
    EXPECT_TRUE(app.cuesTable->isColumnHidden(test));
    const int nameWidth = header->sectionSize(name);
    ASSERT_TRUE(app.testModeButton);
    QTest::mouseClick(app.testModeButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(app.testMode);
    EXPECT_FALSE(app.cuesTable->isColumnHidden(test));
    EXPECT_GE(header->sectionSize(test), int(Plate::colW(60)));
    EXPECT_LT(header->sectionSize(name), nameWidth);
    QTest::mouseClick(app.testModeButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(app.testMode);
    EXPECT_TRUE(app.cuesTable->isColumnHidden(test));
    EXPECT_NEAR(header->sectionSize(name), nameWidth, 1);  // the shares' rounding
}
