// The one-line label that gives way to its window.
#include "PlateTestSupport.h"

#include "ui/plate/ElidingLabel.h"

#include <QHBoxLayout>

using namespace platetest;

TEST(ElidingLabel, CutAtTheTailWhenNarrowWholeWhenThereIsRoom) {
    ElidingLabel label;
    label.setFont(Plate::mono(9.5));
    const QString text = "Show.parlane · entries: 12 · sources: 2 · messages: 340 · vh: 1/1";
    label.setText(text);
    // Its text never sets the least width of what holds it.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    EXPECT_GE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(text));

    label.resize(label.sizeHint());
    EXPECT_EQ(label.shown(), text);
    label.resize(120, label.height());
    const QString cut = label.shown();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_TRUE(text.startsWith(cut.chopped(1)));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(cut), 120);
    EXPECT_EQ(label.text(), text);  // the whole text stays, for the tooltip and tests

    label.setText("two\nlines");
    label.resize(400, label.height());
    EXPECT_EQ(label.shown(), "two lines");
}
