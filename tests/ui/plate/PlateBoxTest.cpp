// The box that groups a page's controls: drawn as a style sheet of a fill
// and a 1 px line drew it, with its controls left out of any style sheet.
#include "PlateTestSupport.h"

#include "ui/plate/PlateBox.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using platetest::Plated;

// A box of one label, in a window of the ground colour, as on a page.
struct Sample {
    QWidget window;
    QLabel* label = nullptr;
    explicit Sample(QFrame* box) {
        window.setAutoFillBackground(true);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(6, 6, 6, 6);
        outer->addWidget(box);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(10, 10, 10, 10);
        label = new QLabel("Listen on UDP port");
        inner->addWidget(label);
        window.resize(240, 80);
        window.show();
    }
};

struct PlateBoxTest : Plated {};

TEST_F(PlateBoxTest, LooksAsTheStyleSheetDrewItAndLeavesItsControlsPlain) {
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        QColor section = Plate::cell();
        section.setAlphaF(0.45F);
        for (const QColor& fill : {section, QColor(Qt::transparent)}) {
            auto* sheeted = new QFrame;
            sheeted->setObjectName("box");
            sheeted->setStyleSheet(QString("QFrame#box { background: %1; border: 1px solid %2; }")
                                       .arg(fill.name(QColor::HexArgb), Plate::frameLine().name()));
            Sample before(sheeted);
            Sample after(new PlateBox(fill, Plate::frameLine()));
            const QImage a = platetest::grabOf(before.window);
            const QImage b = platetest::grabOf(after.window);
            ASSERT_EQ(a.size(), b.size());
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (!platetest::near(a.pixelColor(x, y), b.pixelColor(x, y))) ++differing;
            EXPECT_EQ(differing, 0) << Plate::rawValue(mode) << " fill " << fill.name(QColor::HexArgb).toStdString();
            EXPECT_EQ(after.label->geometry(), before.label->geometry());
            EXPECT_FALSE(after.label->testAttribute(Qt::WA_StyleSheet));
            if (fill.alpha() > 0)
                platetest::saveGrab(after.window, std::string("box-") + Plate::rawValue(mode) + ".png");
        }
    }
}

}  // namespace
