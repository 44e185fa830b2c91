// The cue table's display rows and the group switch: sections, spacers,
// folding, camera link order, and that a group shown as off is the group the
// router holds off.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/MonitorApp.h"
#include "ui/mainwindow/TableRows.h"

#include <QTableView>

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace cue_rows_test {

namespace {

using cuerow::CameraHeader;
using cuerow::CameraLinkRow;
using cuerow::Entry;
using cuerow::Header;
using cuerow::Spacer;
using Rows = std::vector<CueDisplayRow>;

CueEntry cue(std::optional<std::string> group) {
    CueEntry e;
    e.group = std::move(group);
    e.trigger = trigger::OscAddress{.address = "/go"};
    e.debounceMs = 0;  // every match fires again
    return e;
}

CameraLink link(std::string camera, std::string slot, std::int64_t channel) {
    CameraLink l;
    l.camera = std::move(camera);
    l.slot = std::move(slot);
    l.channel = channel;
    return l;
}

std::vector<CueEntry> cues(std::vector<std::optional<std::string>> groups) {
    std::vector<CueEntry> out;
    for (auto& g : groups) out.push_back(cue(g));
    return out;
}

const std::string nbsp = "\u00A0";

}  // namespace

TEST(CueDisplayRows, Sections) {
    using G = std::optional<std::string>;
    struct Case {
        const char* what;
        std::vector<G> groups;
        std::set<std::string> collapsed;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"an empty show", {}, {}, {}},
        {"no groups: only entries", {G{}, G{""}, G{"  \t"}}, {}, {Entry{0}, Entry{1}, Entry{2}}},
        {"the first group has no spacer before it", {G{"FX"}, G{"FX"}}, {}, {Header{"FX"}, Entry{0}, Entry{1}}},
        {"ungrouped cues first, then one spacer per section",
         {G{"FX"}, G{}, G{"Sound"}, G{"FX"}},
         {},
         {Entry{1}, Spacer{}, Header{"FX"}, Entry{0}, Entry{3}, Spacer{}, Header{"Sound"}, Entry{2}}},
        {"blanks, tabs and pasted spaces around a name: one group",
         {G{" FX"}, G{"FX\t"}, G{"FX" + nbsp}, G{"\u3000FX\u2009"}},
         {},
         {Header{"FX"}, Entry{0}, Entry{1}, Entry{2}, Entry{3}}},
        {"letter case and line breaks make other groups",
         {G{"FX"}, G{"fx"}, G{"FX\n"}},
         {},
         {Header{"FX"}, Entry{0}, Spacer{}, Header{"fx"}, Entry{1}, Spacer{}, Header{"FX\n"}, Entry{2}}},
        {"a folded group keeps its header",
         {G{"FX"}, G{"Sound"}, G{"FX"}},
         {"FX"},
         {Header{"FX"}, Spacer{}, Header{"Sound"}, Entry{1}}},
    };
    for (const auto& c : cases) {
        std::vector<CueEntry> entries;
        for (const auto& g : c.groups) entries.push_back(cue(g));
        EXPECT_EQ(CueDisplayRows::build(entries, {}, c.collapsed), c.rows) << c.what;
    }
}

TEST(CueDisplayRows, CameraSections) {
    // Stored apart, ordered by alias and channel; equal ones keep their
    // order; an alias typed decomposed sorts as the precomposed one.
    const std::vector<CameraLink> links = {
        link("Cam A", "stage", 5),          link("Cam B", "house", 1), link("Cam A", "house", 9),
        link("Cam A", "stage", 2),          link("Cam A", "house", 9), link("Cam A", "e\u0301clairage", 1),
        link("Cam A", "\u00E9clairage", 1), link("Cam A", "f", 1),
    };
    const Rows open = CueDisplayRows::build(cues({std::nullopt}), links, {});
    EXPECT_EQ(open, (Rows{Entry{0}, Spacer{}, CameraHeader{"Cam A"}, CameraLinkRow{5}, CameraLinkRow{6},
                          CameraLinkRow{7}, CameraLinkRow{2}, CameraLinkRow{4}, CameraLinkRow{3}, CameraLinkRow{0},
                          Spacer{}, CameraHeader{"Cam B"}, CameraLinkRow{1}}));

    // A camera named like a group folds on its own key.
    const auto both = cues({"Cam B"});
    EXPECT_EQ(CueDisplayRows::build(both, links, {"Cam B"}),
              (Rows{Header{"Cam B"}, Spacer{}, CameraHeader{"Cam A"}, CameraLinkRow{5}, CameraLinkRow{6},
                    CameraLinkRow{7}, CameraLinkRow{2}, CameraLinkRow{4}, CameraLinkRow{3}, CameraLinkRow{0}, Spacer{},
                    CameraHeader{"Cam B"}, CameraLinkRow{1}}));
    EXPECT_EQ(CueDisplayRows::build(both, links, {CueRows::cameraGroupKey("Cam B"), CueRows::cameraGroupKey("Cam A")}),
              (Rows{Header{"Cam B"}, Entry{0}, Spacer{}, CameraHeader{"Cam A"}, Spacer{}, CameraHeader{"Cam B"}}));
    EXPECT_EQ(CueRows::cameraGroupKey("X"), std::string("\0cam:X", 6));
}

TEST(CueDisplayRows, WhatTheTableAsksOfARow) {
    const auto entries = cues({"FX", std::nullopt, "  "});
    const Rows rows = {Entry{1}, Entry{2}, Spacer{},          Header{"FX"},
                       Entry{0}, Entry{7}, CameraHeader{"C"}, CameraLinkRow{0}};
    struct Case {
        int row;
        double height;
        bool rail, selectable;
    };
    const std::vector<Case> cases = {
        {0, 24, false, true},  {1, 24, false, true},   {2, 12, false, false}, {3, 24, false, false},
        {4, 24, true, true},   {5, 24, false, false},  {6, 24, false, true},  {7, 24, true, true},
        {8, 24, false, false}, {-1, 24, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CueDisplayRows::rowHeight(rows, c.row, 24, 24), c.height) << c.row;
        EXPECT_EQ(CueDisplayRows::leftRail(rows, c.row, entries), c.rail) << c.row;
        EXPECT_EQ(CueDisplayRows::selectable(rows, c.row, entries.size()), c.selectable) << c.row;
    }
    EXPECT_EQ(CueDisplayRows::rowHeight(rows, 2, 46, 48), 24);  // half the large pitch
}

namespace {

// Notes what the cue table held when the group switch wrote its row.
struct GroupApp : MonitorApp {
    explicit GroupApp(platform::UserDefaults& d) : AppServices(d), MonitorApp(d) {}
    std::vector<std::size_t> rowsAtRow;
    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered, const std::optional<Trigger>& suggested) override {
        rowsAtRow.push_back(cueDisplayRows.size());
        MonitorRows::addRow(source, proto, message, triggered, suggested);
    }
};

struct Groups : mainwindowtest::AppOnHome<GroupApp> {
    // What persist hands the router (the shell's persist does this).
    void pushToRouter() {
        app.router.entries = app.doc.entries;
        app.router.disabledGroups.clear();
        if (app.doc.disabledGroups)
            app.router.disabledGroups.insert(app.doc.disabledGroups->begin(), app.doc.disabledGroups->end());
    }
};

}  // namespace

TEST_F(Groups, SwitchingAGroupSavesReloadsAndSays) {
    app.doc.entries = cues({"Sound", "Act 1" + nbsp, "Act 1", std::nullopt});
    app.router.insideRange[app.doc.entries[1].id] = true;
    app.router.insideRange[app.doc.entries[3].id] = true;
    app.reloadCues();
    EXPECT_EQ(app.cueDisplayRows.size(), 8u);

    app.doc.entries.push_back(cue("Act 1"));  // a change not yet shown
    app.setGroup("Act 1", false);
    app.setGroup("Sound", false);
    EXPECT_EQ(app.doc.disabledGroups, (std::vector<std::string>{"Act 1", "Sound"}));
    EXPECT_FALSE(app.groupEnabled("Act 1"));
    EXPECT_TRUE(app.groupEnabled("act 1"));
    EXPECT_FALSE(app.router.insideRange.count(app.doc.entries[1].id));  // the trimmed name's cue
    EXPECT_TRUE(app.router.insideRange.count(app.doc.entries[3].id));   // no group: untouched
    EXPECT_EQ(app.persisted, 2);
    // The row comes after the table is rebuilt with the new cue.
    EXPECT_EQ(app.rowsAtRow, (std::vector<std::size_t>{9, 9}));
    EXPECT_EQ(app.rows.back().message, "group 'Sound' DISABLED — its cues will not fire");
    EXPECT_EQ(app.rows.back().source, "—");
    EXPECT_EQ(app.rows.back().proto, "system");

    // The group shown off is the group the router holds off: a pasted
    // no-break space does not let its cue fire.
    pushToRouter();
    EXPECT_EQ(app.router.match(inevent::Osc{"/go"}).size(), 1u);  // only the ungrouped cue
    app.setGroup("Sound", true);
    app.setGroup("Act 1", true);
    EXPECT_FALSE(app.doc.disabledGroups);  // absent, not empty
    EXPECT_EQ(app.rows.back().message, "group 'Act 1' enabled");
    // On again while on: still saved and said.
    app.setGroup("Act 1", true);
    EXPECT_EQ(app.persisted, 5);
    EXPECT_EQ(app.rows.back().message, "group 'Act 1' enabled");
    pushToRouter();
    EXPECT_EQ(app.router.match(inevent::Osc{"/go"}).size(), 5u);
}

TEST_F(Groups, TheTableReloadsAfterTheRowsAreRebuilt) {
    QTableView table;
    auto* model = new TableRows(
        {"name"}, {"NAME"}, [this] { return int(app.cueDisplayRows.size()); },
        [](int, const QString&) { return QString(); }, &table);
    table.setModel(model);
    app.cuesTable = &table;
    std::vector<std::size_t> seen;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { seen.push_back(app.cueDisplayRows.size()); });
    app.doc.entries = cues({"A", "B"});
    app.reloadCues();
    EXPECT_EQ(seen, (std::vector<std::size_t>{5}));
    EXPECT_EQ(table.model()->rowCount(), 5);
    EXPECT_EQ(app.recallRefreshes, 1);
}

TEST_F(Groups, FoldedSectionsComeFromThePreferences) {
    // A camera key begins with U+0000: it must come back from the file.
    const auto key = CueRows::cameraGroupKey("Cam A");
    defaults.setValue("Parlane.collapsedGroups", nlohmann::json::array({key, "FX"}));
    platform::UserDefaults again(platform::UserDefaults::standardPath());
    GroupApp other(again);
    EXPECT_EQ(other.collapsedGroups, (std::set<std::string>{key, "FX"}));
}

}  // namespace cue_rows_test
