// The Settings tab through the real start-up and window: a new show opens on
// network, the next-step buttons lead from page to page and to the Cues
// tab, a rebuild keeps the page, and each page in both plates is saved as a
// picture under the build folder for review.
#include "shell/WindowTestSupport.h"

#include "ui/plate/Contrast.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <filesystem>

using shelltest::Window;

namespace {

struct SettingsTab : Window {
    SettingsTab() {
        app->applicationDidFinishLaunching();  // an empty show, no file: it opens on Settings
    }
    // The group shown, by its sub-tab name; empty when none or several show.
    std::string groupShown() const {
        std::string shown;
        int count = 0;
        for (std::size_t i = 0; i < app->settingsGroupViews.size(); ++i)
            if (!app->settingsGroupViews[i]->isHidden()) {
                shown = app->settingsSubTabNames[i];
                ++count;
            }
        return count == 1 ? shown : std::string();
    }
    std::string prominentTab() const {
        for (const auto& b : app->settingsSubTabs)
            if (b->kind() == PlateButton::Kind::prominent) return b->text().toStdString();
        return {};
    }
    PlateButton* visibleButton(const QString& title) const {
        for (auto* b : app->window->findChildren<PlateButton*>())
            if (b->text() == title && b->isVisibleTo(app->window)) return b;
        return nullptr;
    }
};

TEST_F(SettingsTab, ANewShowOpensOnNetworkAndTheNextStepsLeadOn) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    EXPECT_EQ(app->selectedTab, 2);
    EXPECT_FALSE(app->settingsView->isHidden());
    EXPECT_EQ(groupShown(), "network");
    EXPECT_EQ(prominentTab(), "network");

    PlateButton* next = visibleButton("Next: listen →");
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(groupShown(), "listen");
    EXPECT_EQ(prominentTab(), "listen");

    QTest::mouseClick(visibleButton("Next: aliases →"), Qt::LeftButton);
    EXPECT_EQ(groupShown(), "aliases");
    QTest::mouseClick(visibleButton("Next: cues →"), Qt::LeftButton);
    EXPECT_EQ(app->selectedTab, 1);
    EXPECT_EQ(app->settingsSubTab, 2);  // the Settings tab keeps its page

    // The bar's own buttons, and a name that is no page.
    app->showSettings("show");
    EXPECT_EQ(app->selectedTab, 2);
    QTest::mouseClick(app->settingsSubTabs[3], Qt::LeftButton);
    EXPECT_EQ(groupShown(), "remote");
    app->showSettings("Remote");
    EXPECT_EQ(groupShown(), "remote");
}

TEST_F(SettingsTab, ARebuildKeepsThePageAndAnEditEndsBeforeThePageChanges) {
    app->showSettings("show");
    app->stepScale(+1);  // a new text scale builds the window anew
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    EXPECT_EQ(groupShown(), "show");
    EXPECT_EQ(prominentTab(), "show");

    // A field being typed in gives up its focus (and so ends its edit).
    auto* field = new QLineEdit(app->settingsGroupViews[4]);
    field->show();
    app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window));
    field->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
    app->gotoNetworkSettings();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(groupShown(), "network");
}

// Some pixel in the area stands out from the area's corner.
bool settingsFootnoteInked(const QImage& image, const QRect& area) {
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty()) return false;
    const QColor ground = image.pixelColor(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Contrast::ratio(image.pixelColor(x, y), ground) > 1.5) return true;
    return false;
}

TEST_F(SettingsTab, EveryPageInBothPlatesWithTheFootnoteInView) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
    std::filesystem::create_directories(dir);
    struct Look {
        Plate::Mode mode;
        double scale;
        const char* name;
    };
    for (const Look& l : {Look{Plate::Mode::night, 1.25, "night-1.25"}, Look{Plate::Mode::day, 1.5, "day-1.5"}}) {
        look(l.mode, l.scale);
        app->rebuildUI();
        app->finishRebuildNow();
        app->window->resize(std::max(1040, app->window->width()), std::max(660, app->window->height()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        for (const std::string& sub : app->settingsSubTabNames) {
            app->showSettings(sub);
            QApplication::processEvents();
            // The footnote stands under every page, readable on its ground.
            auto* footnote = app->settingsView->findChild<QLabel*>("settingsFootnote");
            ASSERT_TRUE(footnote);
            EXPECT_TRUE(footnote->isVisibleTo(app->window)) << sub;
            // A page taller than the window (the network page's rows) shows it
            // once scrolled to its end.
            auto* scroll = app->settingsView->findChild<QScrollArea*>("settingsScroll");
            ASSERT_TRUE(scroll);
            scroll->ensureWidgetVisible(footnote, 0, 0);
            QApplication::processEvents();
            const auto path = dir / ("settings-" + sub + "-" + l.name + ".png");
            const QPixmap grab = app->window->grab();
            EXPECT_TRUE(settingsFootnoteInked(grab.toImage(), QRect(footnote->mapTo(app->window, QPoint()), footnote->size())))
                << sub << ": the footnote is not drawn";
            EXPECT_GE(grab.width(), 1040);
            EXPECT_GE(grab.height(), 660);
            EXPECT_TRUE(grab.save(QString::fromStdString(path.string()))) << path;
        }
    }
}

}  // namespace
