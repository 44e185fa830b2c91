// The wrapped label of at most a few lines: its last line ends in "…" when
// the text needs more, it never asks for more lines' height, and the whole
// text stays its tooltip.
#include "PlateTestSupport.h"

#include "ui/plate/ClampedLabel.h"

#include <QFontMetrics>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace clamped_label_test {

using namespace platetest;

TEST(ClampedLabel, TheLastLineEndsInAnEllipsisWhenTheTextNeedsMore) {
    ClampedLabel label(2);
    label.setFont(Plate::mono(10.5));
    const QString text = "MIDI in listens on every port the system offers, and reads the formats each sends as the "
                         "show's aliases say";
    label.setText(text);
    const int line = label.fontMetrics().lineSpacing();

    label.resize(2000, label.heightForWidth(2000));
    EXPECT_FALSE(label.cut());
    EXPECT_EQ(label.shownLines().join(QString()), text);

    label.resize(160, label.heightForWidth(160));
    EXPECT_TRUE(label.cut());
    EXPECT_LE(label.heightForWidth(160), 2 * line + label.contentsMargins().top() + label.contentsMargins().bottom());
    const QStringList shown = label.shownLines();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].endsWith(QChar(0x2026))) << shown[1].toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown[1]), 160);
    EXPECT_TRUE(text.startsWith(shown[0]));
    EXPECT_EQ(label.text(), text);
}

}  // namespace clamped_label_test
