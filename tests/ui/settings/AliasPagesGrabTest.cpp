// Grabs of every alias page and maker, at night and by day, at the two large
// text scales, saved for review as
// <build>/grabs/settings/aliases-<page>-<night|day>-<1.25|1.5>.png. Each
// picture is checked for what the operator reads from it first: the filled
// category button is the page's, and on a page of several makers the filled
// maker button is the maker shown; every button and the found pop-up end
// inside the page.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/SettingsApp.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The view is rebuilt for every look because mode and scale are set before the widgets are made.
// The test then works through real mouse clicks and judges the result from the pixels of a grab,
// not from the buttons' own state.
struct AliasPagesGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    ~AliasPagesGrab() override {
        // Destroys the widgets before the plate changes back; left to the member's own destructor,
        // they would still be alive while the palette is applied.
        view.reset();
        Plate::useDefaults(defaults);  // later tests start from the stored look
        Plate::applyPalette();
    }

    void open(Plate::Mode mode, double scale) {
        // The previous look's window goes first, so no two views exist at once and none is
        // restyled by the plate calls below.
        view.reset();
        Plate::setMode(mode);
        Plate::setScale(scale);
        Plate::applyPalette();
        app.buildSettingsView();
        // From here the fixture owns the built view and deletes it on the next reset.
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        // The fixed width is what the right-edge check measures against, at both scales alike.
        view->resize(1040, 660);
        view->show();
        // A fatal assertion in a helper leaves only the helper: on failure the aliases tab is not
        // opened, but the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings("aliases");
    }
    void click(QWidget* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // Widgets given up with deleteLater are not removed by processEvents alone, so their
        // deletion is sent explicitly before the page is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // "MIDI · MSC" → "midi-msc".
    static std::string aliasGrabSlug(const std::string& text) {
        // A run of other characters becomes one dash: in "MIDI · MSC" the blank, the bytes of the
        // dot and the second blank give a single "-". None is written at the start, and one left
        // at the end is removed.
        std::string out;
        for (const char c : text) {
            // The casts matter: the bytes of a non-ASCII character can be negative as plain char,
            // which isalnum and tolower do not accept.
            if (std::isalnum(static_cast<unsigned char>(c))) out += char(std::tolower(static_cast<unsigned char>(c)));
            else if (!out.empty() && out.back() != '-') out += '-';
        }
        while (!out.empty() && out.back() == '-') out.pop_back();
        return out;
    }
    // The share of a button's face drawn in the ink: the filled look is ink
    // all over, an outlined one only where its title is.
    double aliasGrabInkShare(const QImage& image, const QWidget* button) const {
        // The button is mapped into the view because the image is a grab of the whole view. Using
        // these coordinates as pixels presumes a device pixel ratio of 1.
        const QRect area(button->mapTo(view.get(), QPoint()), button->size());
        // Three pixels are cut from each side so that the border does not count as ink, and the
        // intersection keeps pixelColor inside the image.
        const QRect r = area.adjusted(3, 3, -3, -3).intersected(image.rect());
        // Also prevents a division by zero below; a chosen button with no visible face then fails
        // its check with a share of 0.
        if (r.isEmpty()) return 0;
        const QColor ink = Plate::ink();
        long inked = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // The three channel differences are summed, so edges blended slightly off the ink
                // still count: 19 off in each channel makes 57 and counts, 20 in each makes 60 and
                // does not.
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                        std::abs(c.blue() - ink.blue()) <
                    60)
                    ++inked;
            }
        return double(inked) / double(r.width() * r.height());
    }
};

TEST_F(AliasPagesGrab, EveryPageAndMakerInBothPlatesAtBothLargeScales) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
    std::filesystem::create_directories(dir);
    struct AliasGrabLook {
        Plate::Mode mode;
        const char* plate;
        double scale;
        const char* scaleName;
    };
    const AliasGrabLook looks[] = {{Plate::Mode::night, "night", 1.25, "1.25"},
                                   {Plate::Mode::night, "night", 1.5, "1.5"},
                                   {Plate::Mode::day, "day", 1.25, "1.25"},
                                   {Plate::Mode::day, "day", 1.5, "1.5"}};
    const auto& pages = AliasPagesUI::pages();
    int pictures = 0;
    for (const AliasGrabLook& l : looks) {
        open(l.mode, l.scale);
        for (std::size_t c = 0; c < pages.size(); ++c) {
            const auto& category = pages[c];
            for (std::size_t m = 0; m < category.makers.size(); ++m) {
                // Clicked again for each maker, and before the maker buttons are read, since those
                // belong to the page on show. The index relies on the buttons standing in the
                // order of pages().
                click(app.aliasCategoryButtons[c]);
                // A page with one maker has no maker buttons to click, and its file name leaves
                // the maker out.
                const bool makers = category.makers.size() > 1;
                if (makers) click(app.aliasMakerButtons[m]);
                std::string page = aliasGrabSlug(category.name);
                if (makers) page += "-" + aliasGrabSlug(category.makers[m].name);
                const std::string where = page + " " + l.plate + " " + l.scaleName;

                const QPixmap grab = view->grab();
                const auto path = dir / ("aliases-" + page + "-" + l.plate + "-" + l.scaleName + ".png");
                ASSERT_TRUE(grab.save(QString::fromStdString(path.string()))) << path;
                ++pictures;
                const QImage image = grab.toImage();

                // The limits leave a gap between 0.3 and 0.5, so a half-drawn look fails either
                // way, and a title's own ink does not make an outlined button pass for filled.
                for (std::size_t i = 0; i < app.aliasCategoryButtons.size(); ++i) {
                    const double share = aliasGrabInkShare(image, app.aliasCategoryButtons[i]);
                    if (i == c) EXPECT_GT(share, 0.5) << where << ": the page's button is not filled";
                    else EXPECT_LT(share, 0.3) << where << ": " << pages[i].name << " is filled";
                }
                for (std::size_t i = 0; i < app.aliasMakerButtons.size(); ++i) {
                    const double share = aliasGrabInkShare(image, app.aliasMakerButtons[i]);
                    if (i == m) EXPECT_GT(share, 0.5) << where << ": the maker's button is not filled";
                    else EXPECT_LT(share, 0.3) << where << ": " << category.makers[i].name << " is filled";
                }
                std::vector<QWidget*> ends(app.aliasCategoryButtons.begin(), app.aliasCategoryButtons.end());
                ends.insert(ends.end(), app.aliasMakerButtons.begin(), app.aliasMakerButtons.end());
                // The pop-up is measured only where the page shows it; a hidden one may keep a
                // stale position.
                if (app.foundCategoryPopup->isVisibleTo(view.get())) ends.push_back(app.foundCategoryPopup);
                // Compares the last pixel column each widget covers with the view's last, 1039 at
                // a width of 1040.
                for (QWidget* w : ends)
                    EXPECT_LE(w->mapTo(view.get(), QPoint(w->width() - 1, 0)).x(), view->width() - 1)
                        << where << ": " << w->objectName().toStdString() << " runs off the right";
            }
        }
    }
    // Nine pairs of page and maker times four looks; a page or maker added to pages() changes this
    // number.
    EXPECT_EQ(pictures, 36);
}

}  // namespace
