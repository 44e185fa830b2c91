// The alias pages through the real start-up and window: a field being typed
// in stores its text while its own page still shows, when the operator
// clicks another category; and the one-second status tick tints a category
// whose device is down.
#include "shell/WindowTestSupport.h"

#include "devices/video/VideohubClient.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/MscOutView.h"

#include <QApplication>
#include <QLineEdit>

#include <string>
#include <vector>

using shelltest::Window;

namespace {

struct AliasPagesWindow : Window {
    AliasPagesWindow() {
        app->applicationDidFinishLaunching();  // an empty show, no file: it opens on Settings
    }
    PlateButton* category(const std::string& name) const {
        for (const auto& b : app->aliasCategoryButtons)
            if (b && b->text().toStdString() == name) return b;
        return nullptr;
    }
};

TEST_F(AliasPagesWindow, ACategoryClickStoresTheFieldBeingTypedInBeforeThePageChanges) {
    app->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window));
    app->showSettings("aliases");
    QTest::mouseClick(category("MIDI \u00b7 MSC"), Qt::LeftButton);
    PlateField* device = app->mscOutSection->mscDevField();
    ASSERT_TRUE(device->isVisibleTo(app->window));

    std::vector<std::string> pageAtEnd;
    QObject::connect(device, &QLineEdit::editingFinished, device,
                     [&] { pageAtEnd.push_back(app->shownAliasCategory()); });
    QTest::mouseClick(device, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return device->hasFocus(); }));
    QTest::keyClicks(device, "9");  // typed, no Return
    QTest::mouseClick(category("Lighting"), Qt::LeftButton);

    EXPECT_EQ(pageAtEnd, std::vector<std::string>{"MIDI \u00b7 MSC"});
    EXPECT_EQ(app->doc.settings.mscOutDeviceID, 9);
    EXPECT_EQ(app->shownAliasCategory(), "Lighting");
    EXPECT_FALSE(device->isVisibleTo(app->window));

    // A click that takes no focus from the field (the button's own click,
    // as a keyboard or an assistive tool gives it) ends the edit all the same.
    QTest::mouseClick(category("MIDI \u00b7 MSC"), Qt::LeftButton);
    QTest::mouseClick(device, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return device->hasFocus(); }));
    device->selectAll();
    QTest::keyClicks(device, "11");
    category("GPIO")->click();
    EXPECT_EQ(pageAtEnd, (std::vector<std::string>{"MIDI \u00b7 MSC", "MIDI \u00b7 MSC"}));
    EXPECT_EQ(app->doc.settings.mscOutDeviceID, 11);
    EXPECT_EQ(app->shownAliasCategory(), "GPIO");
}

struct AliasPagesDownHub : VideohubClient {
    explicit AliasPagesDownHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
};

TEST_F(AliasPagesWindow, TheStatusTickTintsVideoWhileAHubIsDown) {
    PlateButton* video = category("Video");
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->stateTint());
    app->videohubs["Main"] = std::make_shared<AliasPagesDownHub>("Main");  // disabled: not connected
    app->refreshDeviceStatus();
    ASSERT_TRUE(video->stateTint());
    EXPECT_EQ(*video->stateTint(), Plate::warn());
    EXPECT_FALSE(category("GPIO")->stateTint());
}

}  // namespace
