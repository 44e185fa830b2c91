// A HELO password through the operator's own path on the real window, into
// a real keyring (GNOME Keyring on the test's own session bus): typed in the
// password dialog it is the item secret-tool finds; renaming the HELO moves
// it; removing the HELO forgets it. A canary password is in no row, log
// line, tool tip or file of the home on the way.
#include "devices/show/HeloPasswords.h"
#include "devices/show/KeychainHeloPasswords.h"
#include "platform/Keyring.h"
#include "shell/DevicePages.h"
#include "shell/ShellTestSupport.h"
#include "support/SecretService.h"

#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace devicepages;

namespace {

using testsupport::SecretService;

struct HeloPasswordKeyring : shelltest::Home {
    SecretService& bus = SecretService::shared();
    const std::string service = std::string(platform::applicationId) + ".helo";
    std::unique_ptr<AppDelegate> app;

    void TearDown() override { app.reset(); }

    std::string fileText(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string allRows() const {
        std::string s;
        for (const auto& r : app->rows) s += r.source + " | " + r.proto + " | " + r.message + "\n";
        return s;
    }
    std::string answerRemoval() {
        PlateButton* remove = namedButton(*app, "removeHELO");
        if (!remove) return "(no button)";
        QTest::mouseClick(remove, Qt::LeftButton);
        if (!testsupport::waitUntil([&] { return app->confirmSheet && app->confirmSheet->isVisible(); }))
            return "(no sheet)";
        const std::string message = sheetText(app->confirmSheet, "message");
        QAbstractButton* press = titled(app->confirmSheet, "Remove");
        EXPECT_TRUE(press);
        if (press) QTest::mouseClick(press, Qt::LeftButton);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !app->confirmSheet; }));
        return message;
    }
};

TEST_F(HeloPasswordKeyring, TypedInTheDialogItIsTheKeyringsItemFollowsARenameGoesWithTheHELOAndIsShownNowhere) {
    ASSERT_TRUE(bus.ready()) << bus.error();
    const std::string canary = "canary-7Qx!pw-31";
    // The store the program makes where a keyring answers, under its own
    // service name.
    HeloPasswords::setStore(std::make_shared<KeychainHeloPasswords>(service));
    ParlaneDocument d;
    d.settings.helos = std::vector{HeloDef{.name = "Stream", .host = "127.0.0.1"}};
    app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    ASSERT_TRUE(showPage(*app, "Video", "AJA Video Systems"));
    ASSERT_TRUE(app->heloTable);
    app->heloTable->selectRow(0);

    std::string texts;
    ASSERT_TRUE(answerHeloPassword(*app, [&](QDialog* dialog) {
        texts = shownTexts(dialog);
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        QTest::keyClicks(field, QString::fromStdString(canary));
        QTest::mouseClick(titled(dialog, "Save"), Qt::LeftButton);
    }));
    EXPECT_NE(texts.find("Kept in this computer's keyring, not in the show file."), std::string::npos) << texts;
    EXPECT_EQ(SecretService::lookup(service, "Stream"), canary);
    EXPECT_EQ(app->rows.back().message,
              "a password for HELO 'Stream' is saved in this computer's keyring \u2014 not in the show file")
        << allRows();

    // Renamed in its cell: the password follows, and the old name keeps none.
    PlateField* name = textCell(app->heloTable, 0, "helo-name");
    ASSERT_TRUE(name);
    typeAndReturn(name, "Stream left");
    ASSERT_TRUE(app->doc.settings.helos);
    EXPECT_EQ(app->doc.settings.helos->front().name, "Stream left");
    EXPECT_EQ(SecretService::lookup(service, "Stream left"), canary);
    EXPECT_EQ(SecretService::count(service, "Stream"), 0);

    // Removed: asked about with the keyring named, and forgotten with it.
    app->heloTable->selectRow(0);
    const std::string asked = answerRemoval();
    EXPECT_NE(asked.find("The password saved for it in this computer's keyring is forgotten"), std::string::npos)
        << asked;
    EXPECT_EQ(SecretService::count(service, "Stream left"), 0);

    // Nowhere to be read on the way.
    for (const auto& r : app->rows) {
        EXPECT_EQ(r.message.find(canary), std::string::npos) << r.message;
        EXPECT_EQ(r.triggered.find(canary), std::string::npos) << r.triggered;
    }
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(w->toolTip().toStdString().find(canary), std::string::npos) << w->metaObject()->className();
    ASSERT_TRUE(app->currentLogURL);
    const auto logPath = *app->currentLogURL;
    const std::string last = app->rows.back().message;
    EXPECT_TRUE(testsupport::waitUntil([&] { return fileText(logPath).find(last) != std::string::npos; }));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        if (entry.is_regular_file()) EXPECT_EQ(fileText(entry.path()).find(canary), std::string::npos) << entry.path();
}

}  // namespace
