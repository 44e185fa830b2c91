// On a computer where no keyring answers, the program's own password store
// keeps HELO passwords in memory, and the program says so once, as one row
// of the monitor and its log line, however often the store is used. No
// session bus here, so a file of its own.
#include "devices/show/HeloPasswords.h"
#include "shell/DevicePages.h"
#include "shell/ShellTestSupport.h"
#include "support/SecretService.h"

#include <QTest>

#include <algorithm>
#include <string>

using namespace devicepages;

namespace {

using testsupport::SecretService;

struct HeloPasswordNoKeyring : shelltest::Home {};

TEST_F(HeloPasswordNoKeyring, TheMemoryStoreIsSaidOnceAndTheDialogSaysUntilWhenItKeepsThePassword) {
    SecretService none(SecretService::Provider::noBus);
    ASSERT_TRUE(none.ready()) << none.error();
    // The program's own store, not the test's.
    HeloPasswords::setStore(nullptr);
    ParlaneDocument d;
    d.settings.helos = std::vector{HeloDef{.name = "Stream", .host = "127.0.0.1"}};
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    ASSERT_TRUE(showPage(*app, "Video", "AJA Video Systems"));
    ASSERT_TRUE(app->heloTable);

    const auto said = [&] {
        return std::count_if(app->rows.begin(), app->rows.end(), [](const MonRow& r) {
            return r.source == "\u2014" && r.proto == "system" &&
                   r.message.rfind("no keyring answers on this computer (", 0) == 0;
        });
    };
    std::string texts;
    for (int time = 0; time < 2; ++time) {
        app->heloTable->selectRow(0);
        ASSERT_TRUE(answerHeloPassword(*app, [&](QDialog* dialog) {
            texts = shownTexts(dialog);
            auto* field = dialog->findChild<QLineEdit*>();
            ASSERT_TRUE(field);
            QTest::keyClicks(field, "typed");
            QTest::mouseClick(titled(dialog, "Save"), Qt::LeftButton);
        }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return said() >= 1; }));
    }
    EXPECT_EQ(said(), 1);
    EXPECT_NE(texts.find("Kept in memory until Parlane quits, not in the show file."), std::string::npos) << texts;
    EXPECT_NE(texts.find("One is kept now."), std::string::npos) << texts;
    EXPECT_EQ(app->rows.back().message,
              "a password for HELO 'Stream' is kept in memory until Parlane quits \u2014 no keyring answers on this "
              "computer, and the show file never holds it");
    const auto lines = logLines(*app);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("no keyring answers on this computer (") != std::string::npos;
                            }),
              1);
}

}  // namespace
