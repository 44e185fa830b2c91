#include "PlateTestSupport.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/PlateCheck.h"

#include <QTest>

#include <memory>
#include <utility>
#include <vector>

using namespace platetest;

namespace {

// A cell on a plain ground, shown as a table row would show it, and what its
// action was called with.
struct KindCell : Plated {
    struct KindCellGround : QWidget {
        KindCellGround() {
            setAutoFillBackground(true);
            QPalette p = palette();
            p.setColor(QPalette::Window, Plate::ground());
            setPalette(p);
        }
    };
    std::vector<std::pair<int, bool>> calls;
    std::unique_ptr<KindCellGround> ground;
    GPIOKindCellView* cell = nullptr;

    void build(double width = GPIOKindCellView::defaultWidth) {
        ground = std::make_unique<KindCellGround>();
        cell = new GPIOKindCellView([this](int tag, bool on) { calls.emplace_back(tag, on); }, width, ground.get());
        cell->resize(260, static_cast<int>(Plate::rowPitch()));
        ground->resize(cell->size());
        ground->show();
        QCoreApplication::processEvents();  // laid out
    }
};

}  // namespace

TEST_F(KindCell, AClickOnTheChipCallsTheActionWithItsTagAndNewState) {
    look(Plate::Mode::night, 1.25);
    build();
    cell->setLabel("Standard");
    cell->setTag(3);

    QTest::mouseClick(cell->chip(), Qt::LeftButton);
    QTRY_COMPARE(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(3, true));
    EXPECT_TRUE(cell->on());

    // The cell is reused for another row: the tag shown now is the one sent.
    cell->setTag(0);
    QTest::mouseClick(cell->chip(), Qt::LeftButton);
    QTRY_COMPARE(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(0, false));
    // The owner's title stays through both flips.
    EXPECT_EQ(cell->chip()->labelText(), "STANDARD");

    // A press released off the chip sends nothing.
    QTest::mousePress(cell->chip(), Qt::LeftButton);
    QTest::mouseRelease(cell->chip(), Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(cell->chip(), Qt::LeftButton);  // a last click marks the end of the queue
    QTRY_COMPARE(calls.size(), 3u);
    EXPECT_EQ(calls[2], std::make_pair(0, true));
}

TEST_F(KindCell, WithoutAnActionAClickOnlyFlipsTheChip) {
    look(Plate::Mode::night, 1.25);
    GPIOKindCellView cell;
    bool clicked = false;
    QObject::connect(cell.chip(), &QAbstractButton::clicked, cell.chip(), [&] { clicked = true; });
    cell.resize(200, 24);
    cell.show();
    QTest::mouseClick(cell.chip(), Qt::LeftButton);
    QTRY_VERIFY(clicked);
    EXPECT_TRUE(cell.on());
}

TEST_F(KindCell, WhatTheOwnerSetsIsWhatTheCellShows) {
    look(Plate::Mode::night, 1.25);
    build();
    EXPECT_EQ(cell->chip()->objectName(), "gpiokind");
    EXPECT_FALSE(cell->chip()->autoOnOff());
    EXPECT_EQ(cell->label(), "");
    EXPECT_FALSE(cell->on());
    EXPECT_EQ(cell->noteText(), "");

    cell->setLabel("MON");
    cell->setOn(true);
    EXPECT_TRUE(cell->on());
    EXPECT_EQ(cell->chip()->labelText(), "MON");  // never "ON"
    cell->setOn(false);
    EXPECT_EQ(cell->chip()->labelText(), "MON");  // never "OFF"
    cell->setLabel("Waveshare");
    EXPECT_EQ(cell->label(), "Waveshare");
    EXPECT_EQ(cell->chip()->labelText(), "WAVESHARE");
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());  // the owner's settings send nothing

    const QString tip =
        "relay 3 is wired through its NORMALLY OPEN contact: the circuit closes while the relay is "
        "on. Click for NC";
    cell->setTip(tip);
    EXPECT_EQ(cell->chip()->toolTip(), tip);
    // A note or tip from a document is never read as markup.
    cell->setTip("<b>relay</b> 1");
    EXPECT_EQ(cell->chip()->toolTip(), "<span style=\"white-space: pre-wrap\">&lt;b&gt;relay&lt;/b&gt; 1</span>");
    cell->setNote("<b>lamp</b>");
    EXPECT_EQ(cell->note()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->noteText(), "<b>lamp</b>");

    // A long note is cut at the tail inside the cell and leaves the chip its width.
    const QString lamp = "house lights over the stage left wing and the pit rail";
    cell->setNote(lamp);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cell->note()->shown().endsWith(QChar(0x2026))) << cell->note()->shown().toStdString();
    EXPECT_EQ(cell->chip()->width(), 96);
    EXPECT_LE(cell->note()->geometry().right(), cell->width() - 1 - 2);
}

TEST_F(KindCell, TheChipTakesTheColumnWidthOfItsScale) {
    struct Case {
        double scale;
        double width;
        int chip;
    };
    // Widened by 1.4 to whole steps of 48 in the large layout.
    for (const Case c : {Case{1.25, 96, 96}, Case{2.0, 96, 144}, Case{1.25, 44, 44}, Case{1.5, 44, 48},
                         Case{1.0, 48, 48}, Case{2.0, 48, 48}}) {
        look(Plate::Mode::night, c.scale);
        build(c.width);
        EXPECT_EQ(cell->chip()->width(), c.chip) << c.scale << " " << c.width;
        EXPECT_EQ(cell->chip()->x(), 2) << c.scale;
        EXPECT_EQ(cell->note()->x(), 2 + c.chip + 8) << c.scale;
        // Centred in the row.
        const int chipMid = cell->chip()->y() * 2 + cell->chip()->height();
        EXPECT_NEAR(chipMid, cell->height(), 1) << c.scale;
    }
}

// The note reads in faint ink beside the chip, clear of it: between the
// chip's edge and the note nothing but the ground is drawn.
TEST_F(KindCell, GrabTheNoteInFaintInkBesideTheChip) {
    look(Plate::Mode::night, 1.25);
    build(48);
    cell->setLabel("NO");
    cell->setNote("house lights");
    cell->setTag(1);
    QCoreApplication::processEvents();
    saveGrab(*ground, "gpio-kind-cell-night-1.25.png");

    const QImage image = grabOf(*ground);
    const QRect chip = cell->chip()->geometry();
    const QRect note = cell->note()->geometry();
    for (int x = chip.right() + 1; x < note.left(); ++x)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_TRUE(near(image.pixelColor(x, y), Plate::ground())) << x << "," << y;

    // The note's strongest stroke is the faint ink, not the full ink.
    QColor strongest = Plate::ground();
    for (int x = note.left(); x <= note.right(); ++x)
        for (int y = note.top(); y <= note.bottom(); ++y)
            if (apart(image.pixelColor(x, y), Plate::ground()) > apart(strongest, Plate::ground()))
                strongest = image.pixelColor(x, y);
    const QColor faint = over(Plate::inkFaint(), Plate::ground());
    EXPECT_LT(apart(strongest, faint), apart(strongest, Plate::ink())) << hex(strongest);
    EXPECT_GT(apart(strongest, Plate::ground()), 60) << hex(strongest);
}
