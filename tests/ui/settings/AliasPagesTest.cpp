// The aliases sub-tab's pages on the stand-in application, clicked as the
// operator clicks them: the category and maker buttons, what each page
// shows, the page and maker kept across a rebuild, sections that keep what
// they hold while hidden, and the warning tints from the live clients and
// the DMX silence check.
#include "devices/show/ModbusClient.h"
#include "devices/video/VideohubClient.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/SettingsApp.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The application object outlives the view: open() can run a second time in one test, and the page
// and maker the application remembers carry over. Helpers read the button lists afresh on each
// call, because a page change replaces the maker buttons.
struct AliasPagesOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    void open() {
        Plate::applyPalette();  // the window in the plate's own look, as the program runs
        app.buildSettingsView();
        // Takes ownership of the built view. A second open() should be preceded by view.reset(),
        // or the old view lives on until this line.
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1040, 660);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings("aliases");
        QCoreApplication::processEvents();
    }
    // Returns null for an unknown name, which click() then reports as a failure.
    PlateButton* category(const std::string& name) {
        for (const auto& b : app.aliasCategoryButtons)
            if (b && b->text().toStdString() == name) return b;
        return nullptr;
    }
    void click(QWidget* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // Without this the old page would linger as a child of the host, and a lookup by object
        // name could find it instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the page left behind goes
    }
    // The chosen button is recognised by its prominent kind. A list is returned, so none or
    // several chosen buttons show up as a mismatch.
    std::vector<std::string> prominent(const std::vector<QPointer<PlateButton>>& buttons) {
        std::vector<std::string> out;
        for (const auto& b : buttons)
            if (b && b->kind() == PlateButton::Kind::prominent) out.push_back(b->text().toStdString());
        return out;
    }
    std::vector<std::string> names(const std::vector<QPointer<PlateButton>>& buttons) {
        std::vector<std::string> out;
        for (const auto& b : buttons)
            if (b) out.push_back(b->text().toStdString());
        return out;
    }
    // Null when the page has no caption, which the steps below treat as a result of its own.
    QLabel* makerCaption() { return app.aliasCategoryHost->findChild<QLabel*>("aliasMakerCaption"); }
    // Asks whether the widget would be visible with the view on show, which takes hidden parents
    // in between into account. A null widget counts as not shown.
    bool shown(QWidget* w) { return w && w->isVisibleTo(view.get()); }
    std::vector<std::string> tinted() {
        std::vector<std::string> out;
        for (const auto& b : app.aliasCategoryButtons)
            if (b && b->stateTint()) {
                // A tint of another colour fails here, and the button is still listed.
                EXPECT_EQ(*b->stateTint(), Plate::warn());
                out.push_back(b->text().toStdString());
            }
        return out;
    }
};

// The steps run in one window and build on each other: ETC is chosen in the third step, and the
// last one returns to Lighting without naming a maker and must find it again.
TEST_F(AliasPagesOnHome, TheButtonsChooseThePageAndTheMakerItShows) {
    open();
    ASSERT_EQ(names(app.aliasCategoryButtons),
              (std::vector<std::string>{"OSC", "MIDI \u00b7 MSC", "Lighting", "Audio", "Video", "GPIO"}));
    EXPECT_EQ(app.aliasCategoryButtons[2]->toolTip().toStdString(),
              "DMX universes (Art-Net and sACN), and ETC Eos consoles for lighting cue numbers");
    EXPECT_EQ(app.shownAliasCategory(), "OSC");  // the first page at launch
    struct Step {
        const char* category;
        const char* maker;  // clicked after the category, when named
        // Empty for a page with a single maker, where no maker buttons are expected.
        std::vector<std::string> makers;
        const char* caption;
        bool found;
    };
    const std::vector<std::string> video{"Blackmagic Design", "PTZOptics", "AJA Video Systems"};
    const Step steps[] = {
        {"MIDI \u00b7 MSC", nullptr, {}, nullptr, false},
        {"Lighting", nullptr, {"DMX universes", "ETC"}, nullptr, true},
        {"Lighting", "ETC", {"DMX universes", "ETC"}, nullptr, true},
        {"Audio", nullptr, {}, "Meyer Sound", true},
        {"Video", "AJA Video Systems", video, nullptr, true},
        {"Video", "PTZOptics", video, nullptr, true},
        {"GPIO", nullptr, {}, nullptr, false},
        {"OSC", nullptr, {}, nullptr, true},
        // The maker chosen last on a page is the one it shows again.
        {"Lighting", nullptr, {"DMX universes", "ETC"}, nullptr, true},
    };
    // Counts along with the application: each category click and each maker click has to end the
    // running edit exactly once, so a step with a maker adds two.
    int ended = app.editsEnded;
    for (const Step& s : steps) {
        const std::string where = std::string(s.category) + (s.maker ? std::string(" / ") + s.maker : "");
        click(category(s.category));
        EXPECT_EQ(app.editsEnded, ++ended) << where << ": the edit was not ended first";
        if (s.maker) {
            // Looked up only after the category click, which is what puts this page's maker
            // buttons in place. If none matches, click() fails on the null.
            PlateButton* maker = nullptr;
            for (const auto& b : app.aliasMakerButtons)
                if (b && b->text() == s.maker) maker = b;
            click(maker);
            EXPECT_EQ(app.editsEnded, ++ended) << where;
        }
        EXPECT_EQ(app.shownAliasCategory(), s.category) << where;
        EXPECT_EQ(prominent(app.aliasCategoryButtons), std::vector<std::string>{s.category}) << where;
        EXPECT_EQ(names(app.aliasMakerButtons), s.makers) << where;
        for (const auto& b : app.aliasMakerButtons) EXPECT_TRUE(shown(b)) << where << ": " << b->text().toStdString();
        if (!s.makers.empty()) {
            const auto chosen = prominent(app.aliasMakerButtons);
            // Fatal, because chosen[0] is read next.
            ASSERT_EQ(chosen.size(), 1u) << where;
            // Without a named maker, the step only requires that exactly one is chosen.
            if (s.maker) EXPECT_EQ(chosen[0], s.maker) << where;
            EXPECT_EQ(app.aliasMakerButtons[0]->toolTip().toStdString(),
                      "show only " + s.makers[0] + " in " + s.category)
                << where;
        }
        QLabel* caption = makerCaption();
        // Presence is compared first, so a caption too many fails as well as a missing one; the
        // text is compared only when both exist.
        EXPECT_EQ(caption != nullptr, s.caption != nullptr) << where;
        if (caption && s.caption) EXPECT_EQ(caption->text().toStdString(), s.caption) << where;
        EXPECT_EQ(shown(app.foundCategoryPopup), s.found) << where;
    }
    // The last step named no maker, so ETC can only come from the earlier choice.
    EXPECT_EQ(prominent(app.aliasMakerButtons), std::vector<std::string>{"ETC"});
    // The MSC out section stands on the MIDI page, in its titled box.
    click(category("MIDI \u00b7 MSC"));
    // Visibility and parentage are checked separately: the section must sit inside the category
    // host, not merely be visible somewhere in the window.
    EXPECT_TRUE(shown(app.mscOutSection));
    EXPECT_TRUE(app.aliasCategoryHost->isAncestorOf(app.mscOutSection));
    click(category("OSC"));
    EXPECT_FALSE(shown(app.mscOutSection));
}

TEST_F(AliasPagesOnHome, AnIndexOutsideThePagesChangesNothing) {
    open();
    click(category("Video"));
    // The pointer is kept to tell an untouched page from one rebuilt with the same contents.
    QWidget* page = app.aliasCategoryHost->findChild<QWidget*>("aliasPage");
    const int clamps = app.clamps;
    // With six pages, 6 is the first index past the end.
    for (const int index : {-1, 6, 7}) {
        app.showAliasCategory(index);
        // Sent so that a wrongly replaced page would really be gone before the lookup below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(app.aliasCategory, 4) << index;
        EXPECT_EQ(prominent(app.aliasCategoryButtons), std::vector<std::string>{"Video"}) << index;
        EXPECT_EQ(app.aliasCategoryHost->findChild<QWidget*>("aliasPage"), page) << index << ": the page was replaced";
    }
    EXPECT_EQ(app.clamps, clamps);
    // A page shown keeps the window on its screen.
    app.showAliasCategory(5);
    // Exactly one more than before, which also shows that the refused indices above added none.
    EXPECT_EQ(app.clamps, clamps + 1);
}

TEST_F(AliasPagesOnHome, ARememberedMakerPastTheLastShowsTheLastAndBothOutliveARebuild) {
    open();
    // Written straight into the memory, past what a click could store. Video has three makers, so
    // 9 has to lead to the last, index 2.
    app.aliasMaker[4] = 9;
    app.showAliasCategory(4);
    EXPECT_EQ(prominent(app.aliasMakerButtons), std::vector<std::string>{"AJA Video Systems"});
    click(app.aliasMakerButtons[1]);  // PTZOptics
    // The click overwrites the out-of-range memory with the maker really shown.
    EXPECT_EQ(app.aliasMaker[4], 1);

    // Destroys the whole view, so what the second open() shows can come only from the application
    // object.
    view.reset();
    open();
    EXPECT_EQ(app.shownAliasCategory(), "Video");
    EXPECT_EQ(prominent(app.aliasCategoryButtons), std::vector<std::string>{"Video"});
    EXPECT_EQ(prominent(app.aliasMakerButtons), std::vector<std::string>{"PTZOptics"});
}

TEST_F(AliasPagesOnHome, AHiddenPageKeepsWhatItsControlsHold) {
    open();
    click(category("MIDI \u00b7 MSC"));
    // QPointer turns null when its widget is deleted, so the checks below can tell a section that
    // survived from one destroyed with its page.
    const QPointer<MscOutView> msc = app.mscOutSection;
    const QPointer<QWidget> box = msc->parentWidget();
    // The text exists only in the field, so it would be lost if the section were rebuilt from the
    // settings.
    msc->mscDevField()->setText("12");  // typed, not yet stored
    // Each click also carries out the pending deletions, so pages left behind are destroyed here
    // and the section must have been moved out in time.
    for (const char* other : {"OSC", "Video", "GPIO"}) click(category(other));
    // Fatal, because msc is dereferenced further down.
    ASSERT_TRUE(msc) << "the section went with the page";
    ASSERT_TRUE(box);
    EXPECT_FALSE(shown(msc));
    click(category("MIDI \u00b7 MSC"));
    EXPECT_TRUE(shown(msc));
    EXPECT_EQ(msc->mscDevField()->text(), "12");
    // The pages made along the way are gone: one page in the host.
    EXPECT_EQ(app.aliasCategoryHost->findChildren<QWidget*>("aliasPage", Qt::FindDirectChildrenOnly).size(), 1);
}

// A hub client whose state the test sets by hand. It is built with the base's Inert tag, and set()
// publishes a snapshot in which everything but the state keeps its default.
struct AliasMarksHub : VideohubClient {
    explicit AliasMarksHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
    void set(State state) {
        Snapshot s;
        s.state = state;
        publish(s);
    }
};
// Reports a default snapshot whatever happens, which stands for a box without a connection.
struct AliasMarksBox : ModbusClient {
    using ModbusClient::ModbusClient;
    Snapshot snapshot() const override { return {}; }  // never connected
};

TEST_F(AliasPagesOnHome, LightingIsTintedWhileAUniverseIsSilentAndVideoWhileAHubIsDown) {
    open();
    EXPECT_TRUE(tinted().empty());
    // Taken before there is any trouble, as the picture the tinted button must differ from.
    const QImage plain = category("Lighting")->grab().toImage();

    // A page change tints by itself, without waiting for the status tick.
    app.dmxSilentSlots = {"house"};
    // GPIO is clicked, not Lighting, so the tint has to reach a button other than the one chosen.
    click(category("GPIO"));
    EXPECT_EQ(tinted(), std::vector<std::string>{"Lighting"});
    // The tint is seen: the button looks other than it did.
    EXPECT_NE(category("Lighting")->grab().toImage(), plain);
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(view->grab().save(QString::fromStdString((dir / "aliases-tinted-lighting.png").string())));

    // A box that never connects marks nothing: GPIO is never tinted.
    app.gpioBoxes["Doors"] = std::make_shared<AliasMarksBox>("Doors", testsupport::requireLocal("127.0.0.1"));
    // Not connected at this point, which is enough to mark Video.
    auto hub = std::make_shared<AliasMarksHub>("Main");  // disabled until configured
    app.videohubs["Main"] = hub;
    // The clients were put into the maps directly, with no page change, so the marks have to be
    // refreshed by hand.
    app.refreshAliasCategoryMarks();
    EXPECT_EQ(tinted(), (std::vector<std::string>{"Lighting", "Video"}));

    // Both causes end before the one refresh, so each tint must be taken back and not merely left
    // unset.
    app.dmxSilentSlots.clear();
    hub->set(VideohubClient::State::connected);
    app.refreshAliasCategoryMarks();
    EXPECT_TRUE(tinted().empty());

    // A device without a client (suspended) counts for nothing.
    app.videohubs["Spare"] = nullptr;
    app.refreshAliasCategoryMarks();
    EXPECT_TRUE(tinted().empty());
}

}  // namespace
