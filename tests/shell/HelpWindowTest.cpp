// The quick reference through the Help menu, as the operator uses it: its
// headings and paragraphs, its links handed to the desktop's opener (a fake
// xdg-open of the test's own), one window however often it is chosen, and a
// new one after the plate changes between night and day.
#include "shell/HelpOpenerFake.h"
#include "shell/WindowTestSupport.h"

#include "shell/HelpContent.h"
#include "shell/HelpWindow.h"
#include "ui/plate/Contrast.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>

using helptest::FakeOpener;

namespace {

struct HelpWindowFixture : shelltest::Window {
    HelpWindowFixture() {
        app->setupMenu();
        app->setupWindow();
    }

    QAction* helpItem(const std::string& title) const {
        for (const auto& menu : app->mainMenus)
            if (menu->title() == "Help")
                for (QAction* a : menu->actions())
                    if (a->text().toStdString() == title) return a;
        return nullptr;
    }
    void chooseQuickReference() const {
        QAction* a = helpItem("Quick Reference");
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
    }
    QTextBrowser* text() const { return app->helpWindow ? app->helpWindow->text() : nullptr; }

    std::vector<std::string> blocks() const {
        std::vector<std::string> out;
        for (QTextBlock b = text()->document()->begin(); b.isValid(); b = b.next())
            out.push_back(b.text().toStdString());
        return out;
    }
    // The help windows that are up, wherever they came from.
    static int shownHelpWindows() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<HelpWindow*>(w) && w->isVisible()) ++n;
        return n;
    }
    // The links of the text, in order: the address and where to click it.
    struct Link {
        std::string href;
        std::string title;
        int position;
    };
    std::vector<Link> links() const {
        std::vector<Link> out;
        for (QTextBlock b = text()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.charFormat().isAnchor())
                    out.push_back({f.charFormat().anchorHref().toStdString(), f.text().toStdString(),
                                   f.position() + f.length() / 2});
            }
        return out;
    }
    // Clicks the text at a position as the operator does, after scrolling
    // it into view.
    void clickAt(int position) const {
        QTextCursor c(text()->document());
        c.setPosition(position);
        text()->setTextCursor(c);
        text()->ensureCursorVisible();
        const QPoint at = text()->cursorRect(c).center();
        QTest::mouseClick(text()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

// Each heading and the number of paragraphs under it.
struct Section {
    std::string heading;
    int paragraphs;
};
const std::vector<Section> kSections{
    {"PARLANE", 1},
    {"THE GATE", 3},
    {"MONITOR", 5},
    {"CUES", 4},
    {"MIDI DEVICES", 1},
    {"SETTINGS", 1},
    {"BACKUPS", 1},
    {"MAKING ART-NET & SACN WORK AT THE VENUE", 7},
    {"DMX (ART-NET / SACN)", 2},
    {"NETWORK", 2},
    {"THE LOG", 3},
    {"MOVING A SHOW TO ANOTHER MACHINE", 4},
    {"CONFORMANCE", 6},
    {"REFERENCES", 5},
};

}  // namespace

TEST_F(HelpWindowFixture, QuickReferenceShowsFourteenHeadingsInCapitalsWithTheirParagraphs) {
    chooseQuickReference();
    ASSERT_TRUE(app->helpWindow);
    HelpWindow& w = *app->helpWindow;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), "Parlane Help");
    EXPECT_EQ(w.size(), QSize(760, 720));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);

    // Headings in capitals, an empty line before all but the first, then
    // their paragraphs, one a line; the text ends with a line feed.
    const auto lines = blocks();
    std::size_t at = 0;
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        SCOPED_TRACE(kSections[s].heading);
        if (s > 0) {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], "");
        }
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], kSections[s].heading);
        for (int p = 0; p < kSections[s].paragraphs; ++p) {
            ASSERT_LT(at, lines.size());
            // Only the log's section has an empty paragraph, its second.
            const bool emptyOne = kSections[s].heading == "THE LOG" && p == 1;
            EXPECT_EQ(lines[at++].empty(), emptyOne) << "paragraph " << p;
        }
    }
    ASSERT_EQ(at + 1, lines.size());
    EXPECT_EQ(lines.back(), "");  // after the last line feed

    // Under "The log": its paragraph, the empty line, the Art-Net notice.
    const auto log = std::find(lines.begin(), lines.end(), "THE LOG");
    ASSERT_NE(log, lines.end());
    EXPECT_NE(log[1].find("View Log"), std::string::npos);
    EXPECT_EQ(log[2], "");
    EXPECT_NE(log[3].find("Artistic Licence"), std::string::npos);

    // This computer's keys and the Monitor's own follow rule.
    const std::string all = text()->toPlainText().toStdString();
    EXPECT_NE(all.find("Ctrl+E and Shift+Ctrl+E"), std::string::npos);
    EXPECT_EQ(all.find("\u2318"), std::string::npos);
    EXPECT_NE(all.find("12 s after your last scroll"), std::string::npos);
    EXPECT_EQ(all.find("30 s"), std::string::npos);
}

TEST_F(HelpWindowFixture, TheTextIsStyledAndInsetAsThePlateDrawsIt) {
    chooseQuickReference();
    ASSERT_TRUE(text());
    QTextDocument* doc = text()->document();
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    EXPECT_EQ(root.leftMargin(), 26);
    EXPECT_EQ(root.rightMargin(), 26);
    EXPECT_EQ(root.topMargin(), 22);
    EXPECT_EQ(root.bottomMargin(), 22);
    EXPECT_TRUE(text()->isReadOnly());
    EXPECT_TRUE(text()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(text()->openLinks());
    EXPECT_FALSE(text()->openExternalLinks());

    const QTextBlock heading = doc->begin();
    const QTextCharFormat h = heading.begin().fragment().charFormat();
    EXPECT_EQ(h.foreground().color(), Plate::ink());
    EXPECT_NEAR(h.font().letterSpacing(), 1.6, 0.01);
    EXPECT_EQ(h.font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(h.font().weight(), Plate::capsAttributes(12, Plate::ink(), 1.6).font.weight());
    const QTextCharFormat body = heading.next().begin().fragment().charFormat();
    EXPECT_EQ(body.foreground().color(), Plate::inkContext());
    EXPECT_EQ(body.font().pointSizeF(), Plate::mono(11).pointSizeF());
    EXPECT_FALSE(body.isAnchor());

    const auto found = links();
    ASSERT_EQ(found.size(), 5u);
    QTextCursor c(doc);
    c.setPosition(found.front().position);
    const QTextCharFormat link = c.charFormat();
    EXPECT_EQ(link.foreground().color(), Plate::selection());
    EXPECT_TRUE(link.fontUnderline());
    // The line feed after each link carries no link: the link ends with its
    // title, and the next line starts without it.
    for (const auto& l : found) {
        const QTextBlock linkLine = doc->findBlock(l.position);
        ASSERT_TRUE(linkLine.next().isValid());
        EXPECT_FALSE(linkLine.next().charFormat().isAnchor()) << l.title;
        EXPECT_EQ(linkLine.text().toStdString(), l.title);
    }
}

TEST_F(HelpWindowFixture, EachOfTheFiveLinksGoesToTheDesktopOpenerAndTheWindowStaysOnItsText) {
    FakeOpener opener;
    chooseQuickReference();
    ASSERT_TRUE(text());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->helpWindow.get()));
    const auto found = links();
    ASSERT_EQ(found.size(), 5u);
    std::vector<std::string> expected;
    for (const auto& item : HelpContent::items()) {
        if (item.kind != HelpContent::Kind::reference) continue;
        expected.push_back(FakeOpener::call(QUrl(QString::fromStdString(item.address))));
        const std::size_t i = expected.size() - 1;
        EXPECT_EQ(found[i].title, item.text);
        // Each names its site's domain in brackets, and is a web address.
        EXPECT_NE(item.text.find(" \u2014 "), std::string::npos) << item.text;
        const QUrl url(QString::fromStdString(item.address));
        EXPECT_EQ(url.scheme(), "https") << item.address;
        EXPECT_NE(item.text.find("(" + url.host().toStdString().substr(url.host().startsWith("www.") ? 4 : 0) + ")"),
                  std::string::npos)
            << item.text;
    }
    const std::string before = text()->toPlainText().toStdString();
    for (std::size_t i = 0; i < found.size(); ++i) {
        clickAt(found[i].position);
        const auto calls = opener.waitForCalls(i + 1);
        ASSERT_EQ(calls.size(), i + 1) << found[i].href;
    }
    EXPECT_EQ(opener.opened(), expected);
    // Nothing was loaded into the window.
    EXPECT_EQ(text()->toPlainText().toStdString(), before);
    EXPECT_TRUE(text()->source().isEmpty());
    EXPECT_TRUE(messages(*app, "FAULT").empty());
}

TEST_F(HelpWindowFixture, TwoChoicesShowOneWindowAndAClosedOneComesBackWhereItWasLeft) {
    chooseQuickReference();
    ASSERT_TRUE(app->helpWindow);
    HelpWindow* first = app->helpWindow.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    chooseQuickReference();
    EXPECT_EQ(app->helpWindow.get(), first);
    EXPECT_EQ(shownHelpWindows(), 1);

    // Scrolled, closed and chosen again: the same window, where it was.
    QScrollBar* bar = text()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    first->close();
    EXPECT_EQ(shownHelpWindows(), 0);
    ASSERT_EQ(app->helpWindow.get(), first);  // kept when closed
    chooseQuickReference();
    EXPECT_EQ(app->helpWindow.get(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(text()->verticalScrollBar()->value(), scrolled);

    // A new text scale leaves it as it is.
    app->stepScale(+1);
    EXPECT_EQ(app->helpWindow.get(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(HelpWindowFixture, DayOrNightClosesItAndTheNextChoiceBuildsItInTheNewColours) {
    ASSERT_EQ(Plate::mode(), Plate::Mode::night);
    chooseQuickReference();
    ASSERT_TRUE(app->helpWindow);
    QPointer<HelpWindow> night = app->helpWindow.get();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(night));
    EXPECT_EQ(text()->palette().color(QPalette::Base), Plate::palette(Plate::Mode::night).cell);

    // The operator presses the plate button in the bottom bar.
    PlateButton* mode = button("Night");
    ASSERT_TRUE(mode);
    mode->click();
    EXPECT_EQ(Plate::mode(), Plate::Mode::day);
    EXPECT_FALSE(app->helpWindow);
    EXPECT_TRUE(night.isNull());  // closed and gone, not kept
    EXPECT_EQ(shownHelpWindows(), 0);

    chooseQuickReference();
    ASSERT_TRUE(app->helpWindow);
    EXPECT_EQ(shownHelpWindows(), 1);
    EXPECT_EQ(text()->palette().color(QPalette::Base), Plate::palette(Plate::Mode::day).cell);
    const QTextCharFormat heading = text()->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(heading.foreground().color(), Plate::palette(Plate::Mode::day).ink);
}

namespace {

struct HelpGrab {
    Plate::Mode mode;
    double scale;
    std::string name;
};

}  // namespace

// The window as the operator sees it, in both plates at two text scales:
// each picture's text view is drawn on the plate's cell colour, with its
// headings in ink that reads on it.
TEST_F(HelpWindowFixture, GrabsInBothPlatesAtTwoScales) {
    const std::vector<HelpGrab> grabs{
        {Plate::Mode::night, 1.25, "help-night-1.25.png"},
        {Plate::Mode::night, 2.0, "help-night-2.0.png"},
        {Plate::Mode::day, 1.25, "help-day-1.25.png"},
        {Plate::Mode::day, 2.0, "help-day-2.0.png"},
    };
    for (const auto& g : grabs) {
        SCOPED_TRACE(g.name);
        look(g.mode, g.scale);
        app->closeHelpWindow();
        app->showHelp();
        ASSERT_TRUE(app->helpWindow);
        HelpWindow& w = *app->helpWindow;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(testsupport::saveGrab(w, "help", g.name));

        const QImage image = text()->viewport()->grab().toImage();
        const QColor cell = Plate::palette(g.mode).cell;
        // The inset's corner is bare ground: the cell colour.
        EXPECT_EQ(image.pixelColor(4, 4).rgb(), cell.rgb());
        // The first heading, inside the inset, reads on it.
        const QRectF first = text()->document()->documentLayout()->blockBoundingRect(text()->document()->begin());
        double best = 1;
        for (int y = int(first.top()); y < int(first.bottom()); ++y)
            for (int x = int(first.left()); x < std::min(int(first.right()), image.width()); ++x)
                best = std::max(best, Contrast::ratio(image.pixelColor(x, y), cell));
        EXPECT_GE(best, 4.5);
        EXPECT_GE(first.left(), 26);
    }
}

// The references at the end of the text, in both plates: drawn as links in
// the selection colour, which reads on the cell ground.
TEST_F(HelpWindowFixture, TheReferencesReadAsLinksInBothPlates) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        SCOPED_TRACE(Plate::rawValue(mode));
        look(mode, 1.25);
        app->closeHelpWindow();
        app->showHelp();
        ASSERT_TRUE(app->helpWindow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->helpWindow.get()));
        text()->verticalScrollBar()->setValue(text()->verticalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_TRUE(
            testsupport::saveGrab(*app->helpWindow, "help", "help-references-" + Plate::rawValue(mode) + ".png"));

        const auto found = links();
        ASSERT_EQ(found.size(), 5u);
        QTextCursor c(text()->document());
        c.setPosition(found.back().position);
        const QRect line = text()->cursorRect(c);
        const QImage image = text()->viewport()->grab().toImage();
        const QColor link = Plate::palette(mode).selection, cell = Plate::palette(mode).cell;
        // Some pixel of the last link's line is drawn in the link colour.
        bool drawn = false;
        for (int y = std::max(line.top(), 0); y <= std::min(line.bottom(), image.height() - 1) && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = Contrast::ratio(image.pixelColor(x, y), link) < 1.15;
        EXPECT_TRUE(drawn);
        EXPECT_GE(Contrast::ratio(link, cell), 3.0);
    }
}
