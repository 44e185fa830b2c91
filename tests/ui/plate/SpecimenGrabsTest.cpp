// Every kit widget in every state, in both modes at four text scales, saved
// as pictures under the build folder for review.
#include "PlateTestSupport.h"

#include "ui/plate/EmphasizedRowView.h"
#include "ui/plate/FlashRowView.h"
#include "ui/plate/FollowCellView.h"
#include "ui/plate/GridView.h"
#include "ui/plate/GroupHeaderCellView.h"
#include "ui/plate/LevelCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateMenuItemView.h"
#include "ui/plate/PlateMenuSeparator.h"
#include "ui/plate/PlayButton.h"
#include "ui/plate/RuleCellView.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <map>

using namespace platetest;

namespace {

// A cue table as the main window will draw one: rows painted before cells.
struct FlashTable : QTableView {
    // Keyed by model row. Indexing with a new row creates its entry, while painting looks up with
    // find and so adds none.
    std::map<int, FlashRowView> rows;
    void paintEvent(QPaintEvent* e) override {
        {
            // The inner block ends this painter before the base class paints: Qt allows one active
            // painter on a device, and QTableView opens its own on the same viewport. Painting the
            // rows first leaves the cells' text on top.
            QPainter p(viewport());
            FlashRowView::paintRows(p, *this, e->rect(), [this](int row) -> const FlashRowView* {
                auto it = rows.find(row);
                return it == rows.end() ? nullptr : &it->second;
            });
        }
        QTableView::paintEvent(e);
    }
};

// One window holding the whole set of widgets. The constructor builds and lays them out, and
// showAndPose then brings on the states that need a visible window. The window is declared before
// column, whose initialiser uses its address. The model is declared after the window, so it is
// destroyed first; the table does not own it, and Qt's views let go of a model that is destroyed.
struct Specimen {
    GridView window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    // These three lists own nothing. They remember, while the window is being built, which widgets
    // showAndPose must later hover, flash or focus.
    std::vector<QWidget*> hovered;
    std::vector<PlayButton*> flashing;
    std::vector<PlateField*> focused;
    QStandardItemModel model{6, 3};

    // The new layout joins the column before it is returned, so widgets added to it become
    // children of the window at once and are deleted with it.
    QHBoxLayout* row(const char* title) {
        column->addWidget(PlateLabels::caption(title));
        auto* r = new QHBoxLayout;
        r->setSpacing(8);
        column->addLayout(r);
        return r;
    }

    // Returns the button so that a caller can go on to set a tint, toggle or size in place; hover
    // is merely noted here and applied once the window is shown.
    PlateButton* button(QHBoxLayout* r, const QString& title, PlateButton::Kind kind, bool hover = false) {
        auto* b = new PlateButton(title, kind);
        r->addWidget(b);
        if (hover) hovered.push_back(b);
        return b;
    }

    // Sizes and many of the colours are read from Plate while building, so the mode and text scale
    // must be set before a Specimen is made. A later change of scale would not resize the fixed
    // sizes set here.
    Specimen() {
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(8);
        using K = PlateButton::Kind;

        auto* buttons = row("buttons: normal, hover, tinted, toggles, prominent, quiet, disabled, pressed");
        button(buttons, "Save", K::normal);
        button(buttons, "Hover", K::normal, true);
        button(buttons, "Remove", K::normal)->setStateTint(Plate::alarm());
        // Makes the two toggles in turn, the first on and the second off, with the title chosen by
        // the same flag.
        for (bool on : {true, false}) {
            auto* t = button(buttons, on ? "Toggle on" : "Toggle off", K::normal);
            t->setIsToggle(true);
            t->setToggledOn(on);
        }
        auto* tintedOn = button(buttons, "Tinted on", K::normal);
        tintedOn->setIsToggle(true);
        tintedOn->setStateTint(Plate::ok());
        button(buttons, "Start", K::prominent);
        button(buttons, "Prominent hover", K::prominent, true)->setStateTint(Plate::warn());
        button(buttons, "Quiet", K::quiet);
        button(buttons, "Quiet hover", K::quiet, true);
        button(buttons, "Disabled", K::normal)->setEnabled(false);
        // The pressed look is set directly, as no mouse button is held down while the picture is
        // taken.
        button(buttons, "Pressed", K::normal)->highlight(true);
        auto* big = button(buttons, "Title 13", K::normal);
        big->setTitleSize(13);
        // The stretch takes the spare width, so the buttons are not spread across the window.
        buttons->addStretch(1);

        auto* chips = row("chips and play buttons");
        auto chip = [&](const QString& title, bool on) {
            auto* c = new PlateCheck(title);
            c->setState(on ? Qt::Checked : Qt::Unchecked);
            chips->addWidget(c);
            return c;
        };
        chip("off", false);
        chip("on", true);
        chip("", true)->setAutoOnOff(true);
        chip("", false)->setAutoOnOff(true);
        auto* quiet = chip("sACN", true);
        quiet->setActivity(WireActivity::quiet);
        quiet->setStateTint(Plate::warn());
        chip("OSC", true)->setActivity(WireActivity::live);
        auto* liveTinted = chip("MIDI", false);
        liveTinted->setActivity(WireActivity::live);
        liveTinted->setStateTint(Plate::warn());
        chip("disabled", true)->setEnabled(false);
        chip("Hover", false);
        // The chip helper has no hover argument, so the chip is fetched back as the layout's last
        // item. This must stay right after the Hover chip is added, or another widget would be
        // hovered.
        hovered.push_back(chips->itemAt(chips->count() - 1)->widget());
        auto* play = new PlayButton;
        chips->addWidget(play);
        auto* lit = new PlayButton;
        chips->addWidget(lit);
        // Its flash is started in showAndPose, close to the grab, rather than here while the
        // window is still being built.
        flashing.push_back(lit);
        auto* warnPlay = new PlayButton;
        warnPlay->setTint(Plate::warn());
        chips->addWidget(warnPlay);
        chips->addStretch(1);

        auto* labels = row("labels, fields and a text view");
        labels->addWidget(PlateLabels::body("body label"));
        labels->addWidget(PlateLabels::body("faint 10", 10, Plate::inkFaint()));
        auto* empty = new PlateField;
        PlateLabels::styleField(empty);
        empty->setPlaceholderText("placeholder");
        labels->addWidget(empty);
        auto* filled = new PlateField("10.0.0.5");
        PlateLabels::styleField(filled);
        labels->addWidget(filled);
        auto* editing = new PlateField;
        PlateLabels::styleField(editing);
        editing->setPlaceholderText("hidden while edited");
        labels->addWidget(editing);
        // The placeholder's absence can be seen only while the field has focus, which has to wait
        // until the window is active.
        focused.push_back(editing);
        auto* text = new QPlainTextEdit("GO 12/3\nsACN 1 @ 50%");
        text->setReadOnly(true);
        PlateLabels::styleTextView(text);
        // Two and a half row pitches for two lines of text. The cast drops the fraction: a pitch
        // of 21 would give 52.5 and so a height of 52.
        text->setFixedHeight(static_cast<int>(Plate::rowPitch() * 2.5));
        labels->addWidget(text);

        column->addWidget(PlateLabels::caption("cells"));
        // This area has no layout; its children are placed by hand on a grid three row pitches
        // tall. The first two rows take the group headers with their rules, the third takes the
        // single cells.
        auto* cells = new QWidget;
        const int pitch = static_cast<int>(Plate::rowPitch());
        cells->setFixedSize(static_cast<int>(Plate::colW(700)), pitch * 3);
        column->addWidget(cells);
        for (int r = 0; r < 2; ++r) {
            // The first pass makes a group that is on, the second one that is off.
            auto* header = new GroupHeaderCellView(cells);
            header->setGeometry(0, r * pitch, static_cast<int>(Plate::colW(200)), pitch);
            header->setTitle(r == 0 ? "Lights" : "Video (off)");
            header->setOn(r == 0);
            auto* rule = new RuleCellView(cells);
            // The rule starts where the header ends and takes the rest of the width. The header's
            // width can be read already, because setGeometry takes effect on a widget that is not
            // yet shown.
            rule->setGeometry(header->width(), r * pitch, cells->width() - header->width(), pitch);
            rule->setOn(r == 0);
        }
        const int w = static_cast<int>(Plate::colW(110));
        // Puts a cell in slot i of the third row: slot 0 starts at the left edge and slot 3 at
        // three cell widths. The six slots used, at 110 each, ask for 660 of the area's 700 before
        // scaling, so a seventh would run past the edge.
        auto place = [&](QWidget* cell, int i) {
            cell->setParent(cells);
            cell->setGeometry(i * w, 2 * pitch, w, pitch);
        };
        auto* mono = new MonoCellView;
        mono->setText("GO 12 in list 3, elided at the end");
        place(mono, 0);
        auto* indented = new MonoCellView;
        indented->setText("indented");
        indented->setIndent(12);
        indented->setColor(Plate::inkFaint());
        place(indented, 1);
        auto* level = new LevelCellView;
        level->setText("50% (128)");
        level->setColor(Plate::ok());
        place(level, 2);
        auto* hollow = new LevelCellView;
        hollow->setText("0% (0)");
        hollow->setFilled(false);
        place(hollow, 3);
        auto* manual = new OverrideCellView;
        manual->show(Uuid::random(), 200, true);
        place(manual, 4);
        auto* desk = new OverrideCellView;
        desk->show(Uuid::random(), 64, false);
        place(desk, 5);

        auto* follows = row("follow cells");
        for (bool on : {true, false}) {
            auto* f = new FollowCellView(on ? "vh-follow" : "vh-susp");
            f->chip()->setState(on ? Qt::Checked : Qt::Unchecked);
            f->chip()->setAutoOnOff(true);
            // The width of 60 is not passed through colW, so it is the same at every scale, while
            // the height follows the row pitch.
            f->setFixedSize(60, pitch);
            follows->addWidget(f);
        }
        follows->addStretch(1);

        column->addWidget(PlateLabels::caption("ruled table: a selected row, a sweep with its rail, a full flash"));
        auto* table = new FlashTable;
        table->setModel(&model);
        model.setHorizontalHeaderLabels({"cue", "trigger", "sends"});
        // Fills the model's six rows, numbered from 1 in the text though rows count from 0: row 3
        // reads Cue 4. The model takes ownership of the items.
        for (int r = 0; r < model.rowCount(); ++r) {
            model.setItem(r, 0, new QStandardItem(QString("Cue %1").arg(r + 1)));
            model.setItem(r, 1, new QStandardItem(QString("MSC GO %1").arg(r + 1)));
            model.setItem(r, 2, new QStandardItem("/eos/cue/fire"));
        }
        PlateLabels::ruleTable(table);
        EmphasizedRowView::apply(table);
        table->setFont(Plate::rowFont());
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Row 1 is selected and row 0 is left plain, with no flash entry, because the test
        // compares the colours of these two. Keep both free of flashes and rails.
        table->selectRow(1);
        table->rows[3].setFlashColor(Plate::withAlpha(Plate::ok(), 0.35));
        // Progress is set by hand, so the sweep stands still at 0.6 and the picture does not
        // depend on timing.
        table->rows[3].setFlashProgress(0.6);
        table->rows[3].setLeftRail(true);
        table->rows[4].setFlashColor(Plate::withAlpha(Plate::alarm(), 0.3));
        // This row has a rail and no flash colour, which shows the rail by itself.
        table->rows[5].setLeftRail(true);
        for (int c = 0; c < 3; ++c) table->setColumnWidth(c, static_cast<int>(Plate::colW(160)));
        // The column width is cut to a whole number before it is multiplied, matching what the
        // columns were given. At 213.4 that makes 639, where cutting the total would make 640.
        table->setFixedSize(static_cast<int>(Plate::colW(160)) * 3 + 2,
                            table->horizontalHeader()->height() + pitch * model.rowCount() + 2);
        column->addWidget(table);

        auto* menus = row("menu rows: plain, hover, mark and detail; separator");
        // A column of its own with no spacing, so the rows touch one another, unlike the 8 points
        // between the window's other parts.
        auto* menuColumn = new QVBoxLayout;
        menuColumn->setSpacing(0);
        menus->addLayout(menuColumn);
        // The item is made a child of the window and so lives as long as it; what goes into the
        // layout, and is hovered, is the item's row widget.
        auto addRow = [&](PlateMenuItemView* item, bool hover) {
            item->setParent(&window);
            menuColumn->addWidget(item->row());
            item->row()->show();  // outside a menu the row is hidden until asked
            if (hover) hovered.push_back(item->row());
        };
        addRow(new PlateMenuItemView("Videohub 12×12"), false);
        addRow(new PlateMenuItemView("HyperDeck Studio", QString("10.0.0.9")), true);
        auto* separator = new PlateMenuSeparator(&window);
        menuColumn->addWidget(separator->defaultWidget());
        separator->defaultWidget()->show();
        addRow(new PlateMenuItemView("Camera A", QString("found"), Plate::ok()), false);
        // The empty optional leaves out the detail text, so that a colour and the last argument
        // can still be given.
        addRow(new PlateMenuItemView("PTZ 2", std::nullopt, Plate::alarm(), 260), false);
        menus->addStretch(1);
        // Takes any spare height at the bottom, so the rows above stay together at the top.
        column->addStretch(1);
    }

    // The order counts: the window is shown and made active first, since a field gains keyboard
    // focus only in an active window. Hover, flash and focus follow, and the pending events are
    // then handled so that the changes can be painted before the grab.
    void showAndPose() {
        window.resize(window.sizeHint());  // all of it, larger than the screen or not
        window.show();
        window.activateWindow();
        // A failure is recorded but does not stop the posing, so pictures are still saved.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        for (auto* w : hovered) pointerEnters(w);
        for (auto* b : flashing) b->flash();
        // One widget at a time holds the focus, so with several fields listed only the last would
        // keep it.
        for (auto* f : focused) f->setFocus();
        QCoreApplication::processEvents();
    }
};

// Comparing doubles exactly works here because 1, 1.25, 1.5 and 2 have exact binary forms. Any
// other value is named 2.0, so a new scale needs its own branch, or its picture would take the
// file name of the 2.0 one.
const char* scaleName(double s) {
    if (s == 1.0) return "1.0";
    if (s == 1.25) return "1.25";
    if (s == 1.5) return "1.5";
    return "2.0";
}

} // namespace

// Two modes at four scales make eight pictures, with a new Specimen for each because its sizes are
// fixed when it is built. Mode and scale are set first, then the palette, then the window is made.
TEST_F(Plated, SpecimenOfEveryWidgetAndState) {
    // The palette belongs to the whole application, so it is kept here and put back after the last
    // picture for tests that run later.
    const QPalette before = QApplication::palette();
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.0, 1.25, 1.5, 2.0}) {
            look(mode, scale);
            Plate::applyPalette();
            Specimen specimen;
            specimen.showAndPose();
            saveGrab(specimen.window,
                     "specimen-" + Plate::rawValue(mode) + "-" + scaleName(scale) + ".png");
            // The ruled table's selected row stands apart from a plain one,
            // seen at the blank end of its last cell.
            const auto* table = specimen.window.findChild<QTableView*>();
            // The specimen has one table view, so the search by type finds the ruled table.
            // Without it the test stops here instead of using a null pointer below.
            ASSERT_TRUE(table);
            const QImage shot = grabOf(specimen.window);
            const auto endOf = [&](int row) {
                // Column 2 is the last, and its text is short. The cell's rectangle is in the
                // viewport's coordinates, so the point, 4 in from the right and 3 down from the
                // top, is mapped to the window before the picture is read.
                const QRect cell = table->visualRect(table->model()->index(row, 2));
                return shot.pixelColor(
                    table->viewport()->mapTo(&specimen.window, QPoint(cell.right() - 4, cell.top() + 3)));
            };
            const QColor selected = endOf(1), plain = endOf(0);
            // Asks for a clear difference and not just an unequal colour, so a selection too faint
            // to notice fails too.
            EXPECT_GT(apart(selected, plain), 24) << Plate::rawValue(mode) << " " << scaleName(scale);
        }
    }
    QApplication::setPalette(before);
}

// Draws the grid's ground with nothing on it, once in each mode at a single scale.
TEST_F(Plated, BareGridViews) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        GridView grid;
        grid.resize(100, 50);
        saveGrab(grid, "gridview-" + Plate::rawValue(mode) + ".png");
        // The match is exact, so no grid line may cross the point 10, 10; a change of grid spacing
        // or origin could break this without the ground being wrong.
        EXPECT_EQ(grabOf(grid).pixelColor(10, 10), Plate::ground());
    }
}
