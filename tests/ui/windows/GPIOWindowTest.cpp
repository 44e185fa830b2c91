// One GPIO window over closures the test sets, as its opener sets them: the
// headings and the circuit cell, the debounce and name fields' commits, the
// tick that reloads only the live columns (a name being typed survives it,
// the overview is not redrawn), the box picked in the picker or by its
// block and kept after an edit, the overview's Monitor switch and the state
// line's words and inks.
#include "shell/DevicePages.h"

#include "ui/mainwindow/GPIOStripView.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/windows/GPIOCircuitCellView.h"
#include "ui/windows/GPIOWindowController.h"
#include "ui/windows/GPIOWindowTexts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window reaches its data only through closures over these members. A test sets show and
// running, then calls show, tick or refreshBoxes to make the window read them, and finds what the
// window sent back in edits and monitorSwitches. Cells are looked up by table, column id and a row
// counted from 0.
struct GPIOWindowed : platetest::Plated {
    std::vector<GPIOBoxDef> show;
    std::map<std::string, GPIOLive> running;
    struct Edit {
        std::string box;
        bool isInput;
        // Counted from 1, as the operator sees it: the cell in row 2 reports channel 3.
        std::int64_t channel;
        GPIOChannel settings;
    };
    std::vector<Edit> edits;
    // Only recorded. Unlike an edit, a switch leaves show as it was, so a test that wants the
    // opposite request next must change the box itself.
    std::vector<std::pair<std::string, bool>> monitorSwitches;
    // Declared after the containers its closures use, so this reference is dropped before they are
    // destroyed.
    std::shared_ptr<GPIOWindowController> c;

    // The channel lists are not filled in here, which is why the edit closure has to be ready to
    // create one.
    static GPIOBoxDef gpioBox(const std::string& name, std::int64_t inputs, std::int64_t relays) {
        GPIOBoxDef b;
        b.name = name;
        b.host = "127.0.0.1:1502";
        b.inputs = inputs;
        b.relays = relays;
        return b;
    }

    GPIOWindowed() {
        look(Plate::Mode::night, 1.25);
        show = {gpioBox("Stage", 8, 4), gpioBox("Pit", 4, 2)};
        c = std::make_shared<GPIOWindowController>();
        c->boxes = [this] { return show; };
        c->live = [this](const std::string& name) -> std::optional<GPIOLive> {
            // Looked up with find, because operator[] would add an empty entry and a box that
            // nobody started would then seem to have a live state.
            const auto it = running.find(name);
            if (it == running.end()) return std::nullopt;
            return it->second;
        };
        // Stored as the application stores it, then the window refreshed.
        c->onEdit = [this](const std::string& box, bool isInput, std::int64_t n, const GPIOChannel& ch) {
            // Recorded before anything is stored, so the count of edits shows each call, even one
            // naming a box that is not in show.
            edits.push_back({box, isInput, n, ch});
            for (auto& b : show)
                if (b.name == box) {
                    auto& list = isInput ? b.inputChannels : b.relayChannels;
                    if (!list) list.emplace();
                    // The list may be missing or shorter than the box's channel count, so it grows
                    // just far enough to hold channel n at index n - 1. A first edit of input 3
                    // makes a list of three, the first two with default settings. It is never
                    // shrunk, which would lose the settings of later channels.
                    if (static_cast<std::int64_t>(list->size()) < n) list->resize(static_cast<std::size_t>(n));
                    (*list)[static_cast<std::size_t>(n - 1)] = ch;
                    break;
                }
            // The refresh runs inside the edit, so a cell pointer taken before a commit may no
            // longer be the one on show. Tests fetch the cell again afterwards.
            c->refreshBoxes(std::nullopt);
        };
        c->onMonitorToggle = [this](const std::string& box, bool on) { monitorSwitches.emplace_back(box, on); };
    }
    ~GPIOWindowed() override {
        // The destructor body runs while the members are still alive, so anything the window asks
        // for as it hides can still be answered. A test that never called show may have no window.
        if (c->window) c->window->hide();
    }
    PlateField* field(QTableView* table, const std::string& id, int row) const {
        // Null when the cell is absent or is another kind of widget, so callers that go on to use
        // it assert first or rely on the id being right.
        return qobject_cast<PlateField*>(c->cellAt(table, id, row));
    }
    std::string mono(QTableView* table, const std::string& id, int row) const {
        auto* m = qobject_cast<MonoCellView*>(c->cellAt(table, id, row));
        // A missing cell gives a text no real cell has, so the comparison fails with a readable
        // message and not a crash.
        return m ? m->text().toStdString() : "(none)";
    }
};

}  // namespace

TEST_F(GPIOWindowed, HeadingsReadInCapsAndNothingOverTheInputsState) {
    c->show(std::nullopt);
    std::vector<std::string> heads;
    for (QTableView* t : {c->inTable, c->relayTable})
        for (int i = 0; i < t->model()->columnCount(); ++i)
            heads.push_back(t->model()->headerData(i, Qt::Horizontal).toString().toStdString());
    // The first five headings are the inputs table's and the other six the relays'. The empty
    // fifth one stands over the inputs' state column.
    EXPECT_EQ(heads, (std::vector<std::string>{"#", "NAME", "DEBOUNCE", "MONITOR", "", "#", "NAME", "CONTACT",
                                               "MONITOR", "RELAY", "CIRCUIT"}));
    EXPECT_EQ(c->inTable->horizontalHeader()->palette().color(QPalette::ButtonText), Plate::inkFaint());
    // Every column is at least its base width, and the contact column holds
    // its chip and the longer meaning whole.
    for (const auto* cols : {&GPIOWindowController::inCols(), &GPIOWindowController::rlCols()})
        for (const auto& col : *cols)
            EXPECT_GE(GPIOWindowController::columnWidth(col.id, col.title, col.base), Plate::colW(col.base)) << col.id;
    // The floor is the sum of what the cell draws side by side: the chip, 18 for the space around
    // the note, and the note's width in its own font. A longer note or a larger font has to widen
    // the column too, or the text is cut.
    EXPECT_GE(GPIOWindowController::columnWidth("rl-contact", "Contact", 160),
              GPIOKindCellView::chipWidth(48) + 18 +
                  QFontMetricsF(GPIOKindCellView::noteFont()).horizontalAdvance("closes when active"));
}

TEST_F(GPIOWindowed, TheCircuitCellShowsADashUntilToldAndRedrawsOnlyOnChange) {
    for (const double scale : {1.25, 2.0}) {
        look(Plate::Mode::night, scale);
        // Only part of the offset follows the text scale. Both values fit a fixed 12 plus 20.8
        // times the scale: 12 + 26 = 38 at 1.25 and 12 + 41.6 = 53.6 at 2.0.
        EXPECT_NEAR(GPIOCircuitCellView::wordX(), scale == 2.0 ? 53.6 : 38.0, 1e-9);
    }
    // The loop leaves the scale at 2.0, and the pixel limits below hold for 1.25.
    look(Plate::Mode::night, 1.25);
    GPIOCircuitCellView cell;
    cell.resize(120, 24);
    // The cell is filled with one known colour, so any pixel that differs from it was drawn by the
    // cell.
    cell.setAutoFillBackground(true);
    QPalette ground = cell.palette();
    ground.setColor(QPalette::Window, Plate::cell());
    cell.setPalette(ground);
    EXPECT_FALSE(cell.closed());
    EXPECT_FALSE(GPIOCircuitCellView::word(cell.closed()));
    // Only "—": its strongest pixel is the faint ink, near the left margin,
    // and nothing is drawn past the dash.
    const QImage never = platetest::grabOf(cell);
    const QColor bg = Plate::cell();
    const auto apart = [](const QColor& a, const QColor& b) {
        // The sum of the three channel differences: 0 for equal colours, 765 for black against
        // white.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Smoothed edges mix ink and background, so the pixel farthest from the background comes
    // nearest to the true ink. The rightmost column counts even the faintest trace. -1 means that
    // nothing was drawn.
    int strongest = 0, strongestX = -1, rightmost = -1;
    QColor strongestColor;
    for (int x = 0; x < never.width(); ++x)
        for (int y = 0; y < never.height(); ++y) {
            const QColor px(never.pixel(x, y));
            const int d = apart(px, bg);
            if (d > 0) rightmost = std::max(rightmost, x);
            if (d > strongest) {
                strongest = d;
                strongestX = x;
                strongestColor = px;
            }
        }
    ASSERT_GE(strongestX, 0) << "something is drawn";
    EXPECT_LT(apart(strongestColor, Plate::inkFaint()), 24) << strongestColor.name().toStdString();
    EXPECT_LT(strongestX, 4 + 16);
    // The limit of 24 lies well left of 38, where a word would start at this scale, so a word
    // drawn beside the dash fails here.
    EXPECT_LT(rightmost, 4 + 20) << "the dash alone";

    // Being told nothing again is no change from the initial state, so no redraw is asked for.
    cell.setClosed(std::nullopt);
    EXPECT_EQ(cell.redrawsAsked, 0);
    // Untold and open are different states: the dash has to give way to a word, so this counts as
    // a change.
    cell.setClosed(false);
    EXPECT_EQ(cell.redrawsAsked, 1);
    cell.setClosed(false);
    EXPECT_EQ(cell.redrawsAsked, 1);
    cell.setClosed(true);
    EXPECT_EQ(cell.redrawsAsked, 2);
    EXPECT_EQ(GPIOCircuitCellView::word(true), "CLOSED");
    EXPECT_EQ(GPIOCircuitCellView::word(false), "open");
}

TEST_F(GPIOWindowed, ATypedDebounceIsStoredClearedOrPutBack) {
    c->show(std::nullopt);
    PlateField* deb = field(c->inTable, "in-deb", 2);
    ASSERT_TRUE(deb);
    EXPECT_EQ(deb->text(), "");
    // The default appears only as the placeholder, so a blank field can be told from one where 20
    // was typed.
    EXPECT_EQ(deb->placeholderText(), "20 ms");
    EXPECT_EQ(deb->toolTip().toStdString(),
              "how long input 3 must hold a new state before it counts, in ms. Blank = 20 ms; 0 = the first read "
              "that shows it");

    // The unit may be typed along. The number alone is stored, and the field shows it with the
    // unit again.
    devicepages::typeAndReturn(deb, "15 ms");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].box, "Stage");
    EXPECT_TRUE(edits[0].isInput);
    EXPECT_EQ(edits[0].channel, 3);
    EXPECT_EQ(edits[0].settings.debounceMs, 15);
    deb = field(c->inTable, "in-deb", 2);
    EXPECT_EQ(deb->text(), "15 ms");

    // Refused: put back as it was, nothing stored. "MS" is not "ms".
    for (const char* bad : {"abc", "10001", "-1", "15 MS"}) {
        // 10001 and -1 are numbers outside the accepted range, while the other two fail as text.
        // Each must leave the count of edits at 1 and bring the stored value back into the field.
        devicepages::typeAndReturn(deb, bad);
        EXPECT_EQ(edits.size(), 1u) << bad;
        EXPECT_EQ(field(c->inTable, "in-deb", 2)->text(), "15 ms") << bad;
    }

    devicepages::typeAndReturn(deb, "");
    ASSERT_EQ(edits.size(), 2u);
    // Blank stores no value at all. A stored 0 would fail here, and it has its own meaning: the
    // first read counts.
    EXPECT_FALSE(edits[1].settings.debounceMs);
    EXPECT_EQ(field(c->inTable, "in-deb", 2)->text(), "");
    EXPECT_EQ(field(c->inTable, "in-deb", 2)->placeholderText(), "20 ms");
}

TEST_F(GPIOWindowed, NamesAreTrimmedAndABlankNameIsNone) {
    c->show(std::nullopt);
    devicepages::typeAndReturn(field(c->relayTable, "rl-name", 1), "  fog  ");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_FALSE(edits[0].isInput);
    EXPECT_EQ(edits[0].channel, 2);
    EXPECT_EQ(edits[0].settings.name, "fog");
    devicepages::typeAndReturn(field(c->relayTable, "rl-name", 1), "   ");
    ASSERT_EQ(edits.size(), 2u);
    // Spaces alone trim to nothing, which is stored as no name and not as an empty one, so the
    // placeholder shows again.
    EXPECT_FALSE(edits[1].settings.name);
    EXPECT_EQ(field(c->relayTable, "rl-name", 1)->text(), "");
    EXPECT_EQ(field(c->relayTable, "rl-name", 1)->placeholderText(), "unnamed");
}

TEST_F(GPIOWindowed, TheTickReloadsOnlyTheLiveColumnsAndLeavesTypingAlone) {
    running["Stage"] = GPIOLive{std::vector<bool>(8, false), std::vector<bool>(4, false), "connected", true};
    c->show(std::nullopt);
    PlateField* name = field(c->inTable, "in-name", 0);
    ASSERT_TRUE(name);
    name->setFocus();
    // Typed without Return, so the text exists only in the widget and would be lost if the tick
    // rebuilt the cell or set its text.
    QTest::keyClicks(name, "stage do");
    // Both counts are taken after the window is up and the name typed, so only the ticks below add
    // to them.
    const int redraws = c->overview->redrawsAsked;
    const int tables = c->tableReloads;
    bool flip = false;
    for (int i = 0; i < 10; ++i) {
        // The lamp starts dark and flips before each tick, so each of the ten ticks brings a real
        // change.
        flip = !flip;
        (*running["Stage"].inputs)[0] = flip;
        c->tick();
        EXPECT_EQ(mono(c->inTable, "in-state", 0), flip ? "\u25CF CLOSED" : "\u25CB open");
    }
    EXPECT_EQ(field(c->inTable, "in-name", 0), name) << "the field is the same widget";
    EXPECT_EQ(name->text(), "stage do");
    EXPECT_EQ(c->tableReloads, tables) << "no whole table reloaded";
    // Three columns for each of ten ticks. The count is absolute, so opening the window must not
    // have added to it.
    EXPECT_EQ(c->columnReloads, 30);
    EXPECT_TRUE(edits.empty());
    // The overview drew its blocks again only when a lamp changed.
    EXPECT_EQ(c->overview->redrawsAsked, redraws + 10);
    const int still = c->overview->redrawsAsked;
    c->tick();
    c->tick();
    EXPECT_EQ(c->overview->redrawsAsked, still) << "nothing changed: no redraw";
}

TEST_F(GPIOWindowed, TheOtherBoxIsPickedInThePickerOrByItsBlockAndStaysAfterAnEdit) {
    c->show(std::nullopt);
    c->window->resize(c->window->size());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
    EXPECT_EQ(c->current->name, "Stage");
    EXPECT_EQ(c->inModel->rows, 8);

    // In the picker.
    c->boxPicker->setCurrentIndex(1);
    // The index is set in code and not chosen by a user, so the test calls the pick's handler
    // itself.
    c->pickedBox();
    EXPECT_EQ(c->current->name, "Pit");
    EXPECT_EQ(c->inModel->rows, 4);
    EXPECT_EQ(c->relayModel->rows, 2);
    EXPECT_EQ(c->overview->selected(), "Pit");

    // By its block: a click on the first block picks Stage again, on the
    // second Pit.
    c->tick();
    const auto rects = c->overview->blockRects();
    ASSERT_EQ(rects.size(), 2u);
    // Pit is on show at this point, so starting with Stage's block makes both clicks change the
    // selection.
    QTest::mouseClick(c->overview, Qt::LeftButton, {}, rects[0].center().toPoint() + QPoint(0, 10));
    EXPECT_EQ(c->current->name, "Stage");
    QTest::mouseClick(c->overview, Qt::LeftButton, {}, rects[1].center().toPoint() + QPoint(0, 10));
    EXPECT_EQ(c->current->name, "Pit");
    EXPECT_EQ(c->boxPicker->currentText(), "Pit");

    // A click on its Monitor chip stores it, and Pit stays on show.
    auto* mon = qobject_cast<GPIOKindCellView*>(c->cellAt(c->relayTable, "rl-mon", 1));
    ASSERT_TRUE(mon);
    // The click goes to the chip's centre, so the chip must be laid out and visible first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return mon->chip()->isVisible() && mon->chip()->width() > 0; }));
    // Finding the words at position 0 means the tip starts with them; more may follow.
    EXPECT_EQ(mon->chip()->toolTip().toStdString().find("put relay 2 on the Monitor page's GPIO strip"), 0u);
    QTest::mouseClick(mon->chip(), Qt::LeftButton);
    // The chip acts once its click is over, on the next turn of the loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !edits.empty(); }));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].box, "Pit");
    EXPECT_EQ(edits[0].settings.onMonitor, true);
    EXPECT_EQ(c->current->name, "Pit");
    mon = qobject_cast<GPIOKindCellView*>(c->cellAt(c->relayTable, "rl-mon", 1));
    EXPECT_TRUE(mon->on());
    EXPECT_EQ(mon->chip()->toolTip().toStdString().find(
                  "relay 2 is on the Monitor page's GPIO strip. Click to take it off"),
              0u);

    // A box gone from the show gives way to the first.
    show.pop_back();
    // The box removed is the one on show. The same call inside the edit above kept Pit, because
    // Pit was still in the list.
    c->refreshBoxes(std::nullopt);
    EXPECT_EQ(c->current->name, "Stage");
}

TEST_F(GPIOWindowed, TheOverviewSwitchPutsABoxOnWholeOrTakesItOffWhole) {
    auto& stage = show[0];
    stage.inputs = 8;
    stage.relays = 8;
    stage.inputChannels = std::vector<GPIOChannel>(3);
    // Three of sixteen channels are on the Monitor. A box that is only partly on counts as off, so
    // the first switch asks for on.
    for (auto& ch : *stage.inputChannels) ch.onMonitor = true;
    c->show(std::nullopt);
    c->toggleMonitor("Stage");
    // The closure only records the request, so the test puts the whole box on itself. The next
    // switch, with no refresh in between, then asks for off.
    stage.setAllOnMonitor(true);
    c->toggleMonitor("Stage");
    // A name that matches no box sends no request, so the list below stays at two.
    c->toggleMonitor("Gone");
    EXPECT_EQ(monitorSwitches,
              (std::vector<std::pair<std::string, bool>>{{"Stage", true}, {"Stage", false}}));
}

TEST(GPIOWindowTexts, TheStateLineSaysWhereTheBoxIsAndInWhatInk) {
    using GPIOWindowTexts::Ink;
    GPIOBoxDef box;
    box.name = "Stage";
    box.host = "127.0.0.1:1502";
    GPIOBoxDef suspended = box;
    suspended.suspended = true;
    GPIOBoxDef noHost = box;
    noHost.host = "";
    const GPIOLive up{std::nullopt, std::nullopt, "connected", true};
    const GPIOLive down{std::nullopt, std::nullopt, "no answer", false};
    struct Case {
        // Null stands for a show without boxes.
        const GPIOBoxDef* box;
        std::optional<GPIOLive> live;
        GPIOWindowTexts::StateLine line;
    };
    // The rows also fix which state wins: a suspended box says so even while its live state
    // reports a connection. A box with an address but no live state is starting, and otherwise the
    // live state's last flag chooses between the ok and alarm inks.
    const std::vector<Case> cases{
        {nullptr, std::nullopt, {"no GPIO boxes in this show \u2014 add one in Settings \u2192 GPIO", Ink::faint}},
        {&suspended, up, {"127.0.0.1:1502 \u00B7 suspended", Ink::faint}},
        {&noHost, std::nullopt, {"no address", Ink::faint}},
        {&box, std::nullopt, {"127.0.0.1:1502 \u00B7 starting\u2026", Ink::faint}},
        {&box, up, {"127.0.0.1:1502 \u00B7 connected", Ink::ok}},
        {&box, down, {"127.0.0.1:1502 \u00B7 no answer", Ink::alarm}},
    };
    for (const auto& t : cases) EXPECT_EQ(GPIOWindowTexts::stateLine(t.box, t.live), t.line) << t.line.text;

    EXPECT_EQ(GPIOWindowTexts::contactTip(2, true),
              "relay 2 is wired through its NORMALLY CLOSED contact: the circuit opens while the relay is on. Click "
              "for NO");
    EXPECT_EQ(GPIOWindowTexts::circuitTip(2, false), "relay 2's circuit is open \u2014 broken now");
    // Until the circuit's state is known there is no tip, just as the cell shows no word.
    EXPECT_FALSE(GPIOWindowTexts::circuitTip(2, std::nullopt));
    EXPECT_EQ(GPIOWindowTexts::monitorTip(true, 3, false), "put input 3 on the Monitor page's GPIO strip");
}
