// The list editor's buttons and rows clicked through offscreen, and its rows
// drawn for review.
#include "ui/editor/ActionListEditor.h"

#include "EditorFixtures.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/plate/PlayButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using platetest::Plated;

namespace {

// Reads the titles from each row's ui(), not from the pop-ups drawn on screen, in the order of
// rows().
std::vector<std::string> kindsOf(const ActionListEditor& list) {
    std::vector<std::string> kinds;
    for (const auto* row : list.rows()) kinds.push_back(row->ui().kindTitle());
    return kinds;
}

// Picks an item as the operator does: the pop-up reports it activated.
void pick(QComboBox* box, const QString& title) {
    // findText() gives -1 for a title that is not offered. The ASSERT then leaves only this
    // helper, so the calling test goes on with nothing picked.
    const int i = box->findText(title);
    ASSERT_GE(i, 0) << title.toStdString();
    box->setCurrentIndex(i);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so it is
    // emitted by hand here.
    Q_EMIT box->activated(i);
}

}  // namespace

struct ActionListEditorClicks : Plated {};

TEST_F(ActionListEditorClicks, AddAppendsAnOSCRowAndRemoveKeepsTheOrder) {
    look(Plate::Mode::night, 1.25);
    // Five stored steps become three rows. Wait 500 folds into the log message's delay; of the two
    // waits in a row, 5 stays a row of its own and 7 becomes the DMX row's delay. Field 3 is where
    // a row shows its delay.
    ActionListEditor list(editortest::showContext(),
                          {action::Wait{500}, action::LogMessage{"a"}, action::Wait{5}, action::Wait{7},
                           action::DmxSet{"house", 1, 2}});
    int changes = 0;
    list.onChange = [&] { ++changes; };
    list.resize(1100, 300);
    list.show();
    EXPECT_EQ(kindsOf(list), (std::vector<std::string>{"Log message", "Wait", "DMX set"}));
    EXPECT_EQ(list.rows()[0]->field(3)->text(), "500");
    EXPECT_EQ(list.rows()[2]->field(3)->text(), "7");

    QTest::mouseClick(list.rows()[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(kindsOf(list), (std::vector<std::string>{"Log message", "DMX set"}));
    EXPECT_EQ(changes, 1);
    // A widget given to deleteLater() remains a child until its deferred delete is handled, and no
    // event loop runs here, so those events are sent by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list.findChildren<ActionRowView*>().size(), 2);

    // The new row goes to the end, behind the two that are left, and counts as one more change.
    QTest::mouseClick(list.addButton(), Qt::LeftButton);
    EXPECT_EQ(kindsOf(list), (std::vector<std::string>{"Log message", "DMX set", "OSC send"}));
    EXPECT_EQ(changes, 2);
}

TEST_F(ActionListEditorClicks, TypingAndPickingReachTheRowAndTheList) {
    look(Plate::Mode::night, 1.25);
    ActionListEditor list(editortest::showContext(), {});
    int changes = 0;
    list.onChange = [&] { ++changes; };
    list.resize(1100, 300);
    list.show();
    auto* row = list.appendRow();
    pick(row->kindPopup(), "DMX set");
    // One change in total for appendRow() and the pick together.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(row->pctLabel()->isHidden());
    QTest::keyClicks(row->field(1), "12");
    QTest::keyClick(row->field(1), Qt::Key_Return);
    QTest::keyClicks(row->field(2), "128");
    // 128 of 255 is 50.2 %, shown as 50. It is checked before Return is pressed, so the label
    // cannot depend on the edit being finished.
    EXPECT_EQ(row->pctLabel()->text(), "= 50%");  // at each keystroke
    QTest::keyClick(row->field(2), Qt::Key_Return);
    // "house" was never typed or picked here, so it is the new row's own default. The empty delay
    // field puts no wait in front of the step.
    EXPECT_EQ(list.buildAll(), (std::variant<std::vector<Action>, DSLError>{std::vector<Action>{action::DmxSet{"house", 12, 128}}}));
    EXPECT_EQ(list.previewActions(), (std::vector<Action>{action::DmxSet{"house", 12, 128}}));
}

TEST_F(ActionListEditorClicks, NewNameFromTheDialogIsChosenHereAndOfferedElsewhere) {
    look(Plate::Mode::night, 1.25);
    auto ctx = editortest::showContext();
    std::optional<std::string> answer;
    // The lambda holds answer by reference, so changing the variable later changes what the next
    // dialog returns; nothing in it stands for a cancelled dialog.
    ctx.createAlias = [&](const std::string&) { return answer; };
    ActionListEditor list(ctx, {action::OscSend{"Lights", "/a", {}}, action::OscSend{"Lights", "/b", {}}});
    list.show();
    auto* first = list.rows()[0];
    auto* other = list.rows()[1];
    // The title must match the pop-up's item exactly, with its full-width plus sign and the single
    // ellipsis character, or pick() finds nothing.
    pick(first->popup(0), QString::fromUtf8("\uFF0B New\u2026"));
    EXPECT_EQ(first->popup(0)->currentIndex(), 0);  // cancelled: the first item
    answer = "Desk";
    pick(first->popup(0), QString::fromUtf8("\uFF0B New\u2026"));
    EXPECT_EQ(first->popup(0)->currentText(), "Desk");
    EXPECT_EQ(other->popup(0)->findText("Desk"), -1);  // until it is configured again
    // Return in a field of the other row makes it fill its pop-up again. "Desk" then stands at
    // index 1, and the row's own choice, "Lights", must survive the refill.
    QTest::keyClick(other->field(0), Qt::Key_Return);
    EXPECT_EQ(other->popup(0)->findText("Desk"), 1);
    EXPECT_EQ(other->popup(0)->currentText(), "Lights");
}

TEST_F(ActionListEditorClicks, HidingTestControlsHidesEveryPlayButton) {
    look(Plate::Mode::night, 1.25);
    auto ctx = editortest::showContext();
    ctx.testMode = true;
    std::vector<std::pair<BuiltActions, std::string>> runs;
    // Records each run instead of sending anything, so the test can compare what was built and
    // under which label.
    ctx.runTest = [&](const BuiltActions& built, const std::string& label) { runs.emplace_back(built, label); };
    // The wait is last, with no step after it to fold into, so it keeps a row and a play button of
    // its own.
    ActionListEditor list(ctx, {action::LogMessage{"a"}, action::Wait{3}});
    list.show();
    EXPECT_TRUE(list.rows()[0]->testButton()->isVisible());
    QTest::mouseClick(list.testAllButton(), Qt::LeftButton);
    QTest::mouseClick(list.rows()[1]->testButton(), Qt::LeftButton);
    // An ASSERT, as the lines below index into runs and would read past its end if a click had not
    // arrived.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, (BuiltActions{std::vector<Action>{action::LogMessage{"a"}, action::Wait{3}}}));
    EXPECT_EQ(runs[0].second, "actions");
    EXPECT_EQ(runs[1].second, "Wait");
    list.showTestControls(false);
    EXPECT_FALSE(list.testAllButton()->isVisible());
    for (const auto* row : list.rows()) EXPECT_FALSE(row->testButton()->isVisible());
}

TEST_F(ActionListEditorClicks, ARowOfEveryKindForReview) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (const double scale : {1.25, 2.0}) {
            look(mode, scale);
            auto ctx = editortest::showContext();
            ctx.testMode = true;
            ActionListEditor list(ctx, {});
            for (const auto& kind : ActionRowUI::kinds) {
                auto* row = list.appendRow();
                // The kind is set on the row's ui() first, configure() then fits the ui() to it,
                // and refresh() comes last so that the widgets show the result.
                row->ui().setKind(kind);
                row->ui().configure();
                row->refresh();
            }
            // The index follows the order of ActionRowUI::kinds, so a kind added ahead of the DMX
            // one moves it. Setting the text directly skips the typing that updates the
            // percentage, hence the explicit refreshPercent().
            list.rows()[15]->ui().f3.text = "128";  // the DMX row's percentage
            list.rows()[15]->ui().refreshPercent();
            list.rows()[15]->refresh();
            auto* host = list.scroll()->widget();
            // The scroll area's content is sized to its full height and drawn by itself, so the
            // picture holds all the rows and not only those that fit in the view.
            host->resize(int(1500 * scale), host->sizeHint().height());
            host->show();
            QCoreApplication::processEvents();
            // The picture shows a row of every kind with its ▶.
            EXPECT_EQ(list.rows().size(), 22u);
            // The list itself is never shown, so isVisible() would be false for every button;
            // isVisibleTo(host) asks only whether something below host hides it.
            for (const auto* row : list.rows()) EXPECT_TRUE(row->testButton()->isVisibleTo(host));
            const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "editor";
            std::filesystem::create_directories(dir);
            // Mode and scale are both in the name, so the four pictures do not overwrite one
            // another, e.g. rows-night-1.25.png.
            const std::string name = std::string("rows-") + (mode == Plate::Mode::day ? "day" : "night") + "-" +
                                     (scale == 2.0 ? "2.0" : "1.25") + ".png";
            EXPECT_TRUE(platetest::grabOf(*host).save(QString::fromStdString((dir / name).string())));
        }
    }
}

TEST_F(ActionListEditorClicks, RowsStackFromTheTopOfTheirArea) {
    look(Plate::Mode::night, 1.25);
    ActionListEditor list(editortest::showContext(), {action::LogMessage{"a"}});
    list.resize(1100, 300);
    list.show();
    auto* host = list.scroll()->widget();
    // Lays the rows out now rather than when a posted layout event is handled, so the geometry
    // read below is current.
    host->layout()->activate();
    EXPECT_EQ(list.scroll()->height(), 86);  // 3.6 rows of 24
    EXPECT_EQ(host->width(), list.scroll()->viewport()->width());
    EXPECT_EQ(list.rows()[0]->geometry().top(), 6);
    // A lone row centred in the area or stretched over it would reach into the lower half and fail
    // here.
    EXPECT_LT(list.rows()[0]->geometry().bottom(), host->height() / 2);
}
