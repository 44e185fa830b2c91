// A list of rows becomes one list of steps: a delay is a wait in front of
// its step, a failure names its row, and the preview leaves failures out.
#include "ui/editor/ActionListBuild.h"

#include "EditorFixtures.h"

#include <gtest/gtest.h>

namespace {

using Steps = std::vector<Action>;
using Folded = std::vector<ActionListBuild::FoldedStep>;

const Action listOsc = action::OscSend{"Lights", "/go", {}};
const Action listNote = action::MidiNoteOn{60, 100, 1, std::nullopt};

// Rows made the way the list editor makes them from a stored list.
std::vector<std::unique_ptr<ActionRowUI>> listRowsFor(const Steps& stored) {
    std::vector<std::unique_ptr<ActionRowUI>> rows;
    for (const auto& folded : ActionListBuild::foldWaits(stored)) {
        rows.push_back(std::make_unique<ActionRowUI>(editortest::showContext()));
        rows.back()->load(folded.step);
        if (folded.delayMs) rows.back()->dF.text = std::to_string(*folded.delayMs);
    }
    return rows;
}

std::vector<const ActionRowUI*> listViewOf(const std::vector<std::unique_ptr<ActionRowUI>>& rows) {
    std::vector<const ActionRowUI*> view;
    for (const auto& r : rows) view.push_back(r.get());
    return view;
}

}  // namespace

TEST(ActionListBuild, WaitsFoldIntoTheNextStepsDelay) {
    using action::Wait;
    struct Case {
        Steps stored;
        Folded rows;
    } cases[] = {
        {{}, {}},
        {{Wait{500}, listOsc}, {{listOsc, 500}}},
        {{Wait{100}, Wait{200}, listNote}, {{Wait{100}, {}}, {listNote, 200}}},
        {{listOsc, Wait{300}}, {{listOsc, {}}, {Wait{300}, {}}}},
        {{Wait{7}}, {{Wait{7}, {}}}},
        {{Wait{0}, listOsc, Wait{20000}, listNote}, {{listOsc, 0}, {listNote, 20000}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ActionListBuild::foldWaits(c.stored), c.rows);
}

TEST(ActionListBuild, SavePreviewAndTestAllOfAList) {
    using action::Wait;
    struct Case {
        Steps stored;
        std::vector<std::pair<std::size_t, std::string>> edits;  // row, delay text
        std::variant<Steps, DSLError> saved;
        Steps preview;
        BuiltActions tested;
    } cases[] = {
        {{}, {}, Steps{}, {}, Steps{}},
        {{Wait{500}, listOsc}, {}, Steps{Wait{500}, listOsc}, {Wait{500}, listOsc}, Steps{Wait{500}, listOsc}},
        {{Wait{100}, Wait{200}, listNote}, {}, Steps{Wait{100}, Wait{200}, listNote},
         {Wait{100}, Wait{200}, listNote}, Steps{Wait{100}, Wait{200}, listNote}},
        // a wait of 0 before a step fails the save and drops from the preview
        {{listOsc, Wait{0}, listNote}, {}, DSLError{"action 2: delay must be 1–10000 ms"}, {listOsc},
         DSLError{"delay must be 1–10000 ms"}},
        {{Wait{10001}, listNote}, {}, DSLError{"action 1: delay must be 1–10000 ms"}, {},
         DSLError{"delay must be 1–10000 ms"}},
        // numbered by row, not by step: row 1 adds two steps
        {{Wait{5}, listOsc, listNote, listOsc}, {{1, " "}}, DSLError{"action 2: delay must be 1–10000 ms"},
         {Wait{5}, listOsc, listOsc}, DSLError{"delay must be 1–10000 ms"}},
        {{listOsc, listNote}, {{1, " 250"}}, DSLError{"action 2: delay must be 1–10000 ms"}, {listOsc},
         DSLError{"delay must be 1–10000 ms"}},
        // a wait row ignores its hidden delay text
        {{Wait{7}}, {{0, "oops"}}, Steps{Wait{7}}, {Wait{7}}, Steps{Wait{7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ActionDSL::text(c.stored));
        auto rows = listRowsFor(c.stored);
        for (const auto& [row, delay] : c.edits) rows[row]->dF.text = delay;
        const auto view = listViewOf(rows);
        EXPECT_EQ(ActionListBuild::buildAll(view), c.saved);
        EXPECT_EQ(ActionListBuild::previewActions(view), c.preview);
        EXPECT_EQ(ActionListBuild::testAll(view), c.tested);
    }
}

TEST(ActionListBuild, AFailingMiddleRowIsNamedAndLeftOutOfThePreview) {
    auto rows = listRowsFor({listOsc, listNote, listOsc});
    rows[1]->f1.text = "300";
    const auto view = listViewOf(rows);
    EXPECT_EQ(ActionListBuild::buildAll(view), (std::variant<Steps, DSLError>{DSLError{"action 2: Note on: note 0–127"}}));
    EXPECT_EQ(ActionListBuild::previewActions(view), (Steps{listOsc, listOsc}));
    EXPECT_EQ(ActionListBuild::testAll(view), (BuiltActions{DSLError{"Note on: note 0–127"}}));
}
