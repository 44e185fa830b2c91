// The live rows of the cue table: when their clock runs, which rows a
// refresh reloads (and only those), and the order of a camera's links.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/CameraRows.h"
#include "ui/mainwindow/MonitorApp.h"
#include "ui/mainwindow/TableRows.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Leaving out the switch gives a link with enabled unset, which is not the same as false: the
// clock treats an unset switch as on.
CameraLink link(std::string camera, std::string slot, std::int64_t channel, std::optional<bool> enabled = {}) {
    CameraLink l;
    l.camera = std::move(camera);
    l.slot = std::move(slot);
    l.channel = channel;
    l.enabled = enabled;
    return l;
}

// The DMX level trigger is what makes this cue's row live; a default CueEntry gives a row that a
// refresh leaves alone.
CueEntry levelCue(bool enabled) {
    CueEntry e;
    e.enabled = enabled;
    e.trigger = trigger::DmxLevel{.slot = "U1", .channel = 1, .lo = 10};
    return e;
}

// The Cues tab's showing is the test's to say.
struct ClockApp : MonitorApp {
    // AppServices is a virtual base, so the most derived class has to construct it. Without the
    // explicit call, the arguments MonitorApp passes to it would be ignored here.
    explicit ClockApp(platform::UserDefaults& d) : AppServices(d), MonitorApp(d) {}
    bool showing = true;
    bool cuesTabShowing() const override { return showing; }
};

struct LiveRows : mainwindowtest::AppOnHome<ClockApp> {};

}  // namespace

TEST(CameraRowOrder, TheExampleOrder) {
    // The links are listed out of order, and each link row holds an index into this list, not a
    // position on screen. Within a camera the slot is compared before the channel: U1 channel 9
    // (index 2) comes before U2 channel 3 (index 3) and U2 channel 5 (index 0).
    const std::vector<CameraLink> links = {link("A", "U2", 5), link("B", "U1", 1), link("A", "U1", 9),
                                           link("A", "U2", 3)};
    using namespace cuerow;
    EXPECT_EQ(CueDisplayRows::build({}, links, {}),
              (std::vector<CueDisplayRow>{CameraHeader{"A"}, CameraLinkRow{2}, CameraLinkRow{3}, CameraLinkRow{0},
                                          Spacer{}, CameraHeader{"B"}, CameraLinkRow{1}}));
    // With a cue present, row 0 is the cue and a spacer parts it from the first camera header.
    EXPECT_EQ(CueDisplayRows::build({CueEntry{}}, links, {})[1], CueDisplayRow{Spacer{}});
}

// Links and cues follow different rules: a switched-off link does not ask for the clock, but a
// switched-off DMX level cue does.
TEST(CameraRowClock, WhenItIsWanted) {
    struct Case {
        const char* what;
        std::vector<CueEntry> entries;
        std::vector<CameraLink> links;
        bool wanted;
    };
    const std::vector<Case> cases = {
        {"an empty show", {}, {}, false},
        {"cues on other triggers", {CueEntry{}}, {}, false},
        {"only switched-off links", {}, {link("A", "U1", 1, false), link("A", "U1", 2, false)}, false},
        {"a link with no switch counts as on", {}, {link("A", "U1", 1)}, true},
        {"one link on among off ones", {}, {link("A", "U1", 1, false), link("A", "U1", 2, true)}, true},
        {"a DMX-level cue", {levelCue(true)}, {}, true},
        {"a switched-off DMX-level cue", {levelCue(false)}, {}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(CameraRows::clockWanted(c.entries, c.links), c.wanted) << c.what;
}

// The timer exists only while it is needed, so a null pointer means the clock is off. Reloading
// the cues, or calling updateCameraRowClock after a tab change, is what brings it up to date;
// changing the document alone does nothing.
TEST_F(LiveRows, TheClockRunsOnlyWhileWantedAndShown) {
    app.reloadCues();
    EXPECT_FALSE(app.cameraRowTimer);
    app.doc.entries = {levelCue(false)};
    app.reloadCues();
    ASSERT_TRUE(app.cameraRowTimer);
    EXPECT_EQ(app.cameraRowTimer->interval(), 250);
    // The raw pointer is kept to show that a second update leaves the running timer in place, as a
    // new one would start its interval over.
    QTimer* running = app.cameraRowTimer.get();
    app.updateCameraRowClock();
    EXPECT_EQ(app.cameraRowTimer.get(), running);  // never twice
    app.showing = false;                           // another tab
    app.updateCameraRowClock();
    EXPECT_FALSE(app.cameraRowTimer);
    app.showing = true;
    app.updateCameraRowClock();
    EXPECT_TRUE(app.cameraRowTimer);
    app.doc.entries.clear();
    app.reloadCues();
    EXPECT_FALSE(app.cameraRowTimer);
}

TEST_F(LiveRows, ARefreshReloadsTheLiveRowsButTheDraggedOne) {
    CueEntry plain;
    app.doc.entries = {plain, levelCue(true), levelCue(false)};
    app.doc.settings.cameraLinks = {link("A", "U1", 2, false), link("A", "U1", 1)};
    app.reloadCues();
    // Rows: plain, level, level, spacer, header A, link 1, link 0.
    ASSERT_EQ(app.cueDisplayRows.size(), 7u);
    // The switched-off link and the switched-off cue are both in the result, so their rows are
    // refreshed too.
    EXPECT_EQ(CameraRows::liveRows(app.cueDisplayRows, app.doc.entries, *app.doc.settings.cameraLinks, std::nullopt),
              (std::vector<int>{1, 2, 5, 6}));
    // The link at index 1 has the lower channel, so it is drawn first, at row 5, and that is the
    // row left out while it is dragged.
    const auto dragged = (*app.doc.settings.cameraLinks)[1].id;
    EXPECT_EQ(CameraRows::liveRows(app.cueDisplayRows, app.doc.entries, *app.doc.settings.cameraLinks, dragged),
              (std::vector<int>{1, 2, 6}));
    // A link row whose link is gone is stale: it is redrawn.
    app.doc.settings.cameraLinks->pop_back();
    EXPECT_EQ(CameraRows::liveRows(app.cueDisplayRows, app.doc.entries, *app.doc.settings.cameraLinks, dragged),
              (std::vector<int>{1, 2, 5, 6}));

    QTableView table;
    // The model is owned by the table. Its row count comes from the app's display rows through a
    // reference, so it follows them as they change.
    auto* model = new TableRows(
        {"on", "name"}, {"On", "Name"}, [&] { return int(app.cueDisplayRows.size()); },
        [](int, const QString&) { return QString(); }, &table);
    table.setModel(model);
    app.cuesTable = &table;
    app.doc.settings.cameraLinks->push_back(link("A", "U1", 1));
    // The reload brings the display rows back in step with the changed links before the spies are
    // attached, so its own signals are not counted.
    app.reloadCues();
    app.draggingOverride = (*app.doc.settings.cameraLinks)[1].id;
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    app.refreshCameraRows();
    // Adjacent rows in one signal; every column of each.
    ASSERT_EQ(changed.count(), 2);
    std::vector<int> rows;
    for (const auto& args : changed) {
        const auto from = args[0].value<QModelIndex>(), to = args[1].value<QModelIndex>();
        EXPECT_EQ(from.column(), 0);
        EXPECT_EQ(to.column(), 1);
        for (int r = from.row(); r <= to.row(); ++r) rows.push_back(r);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 6}));  // the two level cues and the link not held
    EXPECT_EQ(reset.count(), 0);

    // Display rows the table does not have yet: nothing this time.
    changed.clear();
    // The live rows from before are still there, so the silence shows that the whole refresh is
    // skipped, not just the new row.
    app.cueDisplayRows.push_back(cuerow::Entry{1});
    app.refreshCameraRows();
    EXPECT_EQ(changed.count(), 0);
    // The table is local to this test and is destroyed before the fixture's app, which must not be
    // left pointing at it.
    app.cuesTable = nullptr;
}
