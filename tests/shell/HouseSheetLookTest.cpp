// The house sheet in the plate look, in both modes at the default and the
// large text scale, saved as pictures under the build folder for review.
#include "shell/ShellTestSupport.h"

#include "shell/HouseSheet.h"
#include "ui/plate/GridView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QLabel>
#include <QTest>

#include <filesystem>

namespace {

// The fixture builds the app over its own defaults and points Plate at the same store, first
// thing, so the look is in place before setupWindow() creates widgets.
struct SheetLook : shelltest::Home {
    std::unique_ptr<AppDelegate> app = makeApp();
    SheetLook() {
        Plate::useDefaults(defaults);
        app->setupWindow();
    }
    ~SheetLook() override {
        Plate::useDefaults(defaults);  // later tests start from nothing stored
    }

    HouseSheet* up() const { return app->confirmSheet.data(); }
    // Matches on text(), the title as the caller passed it, not on labelText(), which may differ:
    // the button found as "Remove" has the label "REMOVE". Returns null when nothing matches, so
    // the test asserts on the result before using it.
    static PlateButton* button(HouseSheet* s, const QString& title) {
        for (auto* b : s->findChildren<PlateButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }
    static void save(HouseSheet* s, const std::string& name) {
        const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "plate";
        std::filesystem::create_directories(dir);
        // A failed ASSERT leaves save() but not the calling test, which then goes on to close the
        // sheet. The wait comes before grab() so that the window is on screen when the picture is
        // taken.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
        EXPECT_TRUE(s->grab().save(QString::fromStdString((dir / name).string())));
    }
};

} // namespace

TEST_F(SheetLook, GroundCaptionMessageNoteAndPlateButtons) {
    // Two modes times two scales give four passes with two pictures each. Mode and scale are set
    // before a sheet is opened, and the expected colours and fonts are asked of Plate afterwards,
    // so they follow the same settings.
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 1.5}) {
            Plate::setMode(mode);
            Plate::setScale(scale);
            // Comparing the double with == is exact here, because 1.25 has an exact binary form
            // and the value comes from the list above.
            const std::string look = Plate::rawValue(mode) + "-" + (scale == 1.25 ? "1.25" : "1.5");

            app->houseSheet("document problem", "Show.parlane could not be read: the file ends in the middle of a cue.",
                            "/home/op/Shows/Tour/Show.parlane", std::nullopt, {});
            HouseSheet* s = up();
            ASSERT_TRUE(s);
            EXPECT_TRUE(s->findChild<GridView*>());
            auto* caption = s->findChild<QLabel*>("caption");
            EXPECT_EQ(caption->font().capitalization(), QFont::AllUppercase);
            EXPECT_EQ(caption->palette().color(QPalette::WindowText), Plate::inkFaint());
            auto* message = s->findChild<QLabel*>("message");
            EXPECT_EQ(message->font(), Plate::mono(13, QFont::DemiBold));
            EXPECT_EQ(message->palette().color(QPalette::WindowText), Plate::ink());
            auto* note = s->findChild<QLabel*>("note");
            EXPECT_EQ(note->font(), Plate::mono(10));
            EXPECT_EQ(note->palette().color(QPalette::WindowText), Plate::inkFaint());
            ASSERT_TRUE(button(s, "OK"));
            EXPECT_EQ(button(s, "OK")->labelText(), "OK");
            EXPECT_EQ(button(s, "OK")->stateTint(), std::nullopt);
            save(s, "housesheet-message-" + look + ".png");
            // The message must be closed before the question is opened. Otherwise the question
            // would wait its turn and up() would still answer the message.
            app->confirmOKTapped();

            app->houseSheet("confirm removal", "Remove the alias Desk?",
                            "Three cues name it. They stay in the table and report the missing alias until you "
                            "define it again.",
                            "Remove", [] {});
            s = up();
            ASSERT_TRUE(s);
            ASSERT_TRUE(button(s, "Remove"));
            EXPECT_EQ(button(s, "Remove")->labelText(), "REMOVE");
            // The confirm button of a question carries the alarm tint, while Cancel here and OK
            // above have no tint at all.
            EXPECT_EQ(button(s, "Remove")->stateTint(), Plate::alarm());
            EXPECT_EQ(button(s, "Cancel")->stateTint(), std::nullopt);
            EXPECT_EQ(button(s, "Cancel")->kind(), PlateButton::Kind::normal);
            save(s, "housesheet-question-" + look + ".png");
            app->confirmCancelTapped();
        }
    }
}
