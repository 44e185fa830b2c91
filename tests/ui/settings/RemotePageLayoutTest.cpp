// How the remote page gives way to a narrow window at the large text scale:
// the OSC status line keeps its button beside the text and cuts a long text
// with an ellipsis (never mid-letter), and the note keeps to two lines, its
// whole text in the tool tip.
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/settings/RemotePageView.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

struct RemotePageLayout : platetest::Plated {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    RemotePageView* page = nullptr;

    void open(int width) {
        page = new RemotePageView(host.get());
        page->fill(Settings{});
        host->resize(width, 320);
        page->resize(width, 320);
        host->show();
        QCoreApplication::processEvents();
    }
    QLabel* note() const { return page->findChild<QLabel*>("remoteNote"); }
    int noteLines() const {
        const int line = note()->fontMetrics().lineSpacing();
        return (note()->contentsRect().height() + line / 2) / line;
    }
};

TEST_F(RemotePageLayout, TheStatusButtonFollowsItsTextAndALongTextIsCutWithAnEllipsis) {
    struct Case {
        const char* text;
        int width;
        bool whole;
    };
    const std::string longText =
        "\u00B7 listening on  127.0.0.2:57130 (enp0s31f6-long-name) UDP + TCP   "
        "127.0.0.3:57130 (ztabcdef12-long-name) UDP + TCP   127.0.0.1:57130 (lo) UDP + TCP";
    for (const Case c : {Case{"\u00B7 OSC remote is deaf \u2014 \u201Clisten for OSC\u201D is off", 1040, true},
                         Case{longText.c_str(), 1040, false}, Case{longText.c_str(), 700, false}}) {
        look(Plate::Mode::night, 1.5);
        host = std::make_unique<QWidget>();
        open(c.width);
        page->showOSCStatus(c.text);
        QCoreApplication::processEvents();
        auto* status = qobject_cast<ElidingLabel*>(page->statusLabel());
        ASSERT_TRUE(status);
        const QString shown = status->shown();
        if (c.whole) {
            EXPECT_EQ(shown, status->text()) << c.text;
            // The button stands right after the text, not at the far edge.
            const int gap = page->listenButton()->x() - (status->x() + status->width());
            EXPECT_LE(gap, 8 + 1) << c.text;
            EXPECT_LT(page->listenButton()->geometry().right(), c.width / 2 + 200) << c.text;
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(status->text().startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_EQ(status->toolTip().toStdString(), c.text) << "the tool tip keeps the whole text";
        }
        // The button is always whole inside the page.
        EXPECT_LE(page->listenButton()->geometry().right(), page->width() - 1) << c.width;
        EXPECT_GE(page->listenButton()->width(), page->listenButton()->sizeHint().width()) << c.width;
    }
}

TEST_F(RemotePageLayout, TheNoteKeepsToTwoLinesWithItsWholeTextInTheToolTip) {
    for (const int width : {1040, 760}) {
        look(Plate::Mode::day, 1.5);
        host = std::make_unique<QWidget>();
        open(width);
        ASSERT_TRUE(note());
        EXPECT_LE(noteLines(), 2) << width;
        EXPECT_GE(noteLines(), 1) << width;
        EXPECT_EQ(note()->toolTip(), note()->text());
        EXPECT_EQ(note()->text().toStdString(), RemotePageUI::note);
    }
}

}  // namespace
