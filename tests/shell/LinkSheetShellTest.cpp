// The camera-link sheet counts as a sheet on the real window: while it is up
// the shell says so and a rebuild waits; Escape closes it as Done does,
// what waited runs, and the sheet opens again on the rebuilt window.
#include "shell/ShellTestSupport.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QMainWindow>
#include <QTest>

namespace {

struct LinkSheetShell : shelltest::Home {};

TEST_F(LinkSheetShell, ARebuildWaitsForTheSheetAndItOpensAgainAfterEscape) {
    ParlaneDocument d;
    CameraDef camera;
    camera.name = "Cam A";
    camera.host = "127.0.0.1";
    d.settings.cameras = std::vector<CameraDef>{camera};
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    QPointer<QMainWindow> first = app->window;

    app->linkSheetCamera = "Cam A";
    app->presentLinkSheet();
    ASSERT_TRUE(app->linkSheet);
    EXPECT_EQ(app->linkSheet->parentWidget(), first.data());
    EXPECT_EQ(app->linkSheet->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->linkSheet && app->linkSheet->isVisible(); }));
    EXPECT_TRUE(app->sheetIsUp());
    bool waited = false;
    app->rebuildUI();  // as a scale step would
    EXPECT_EQ(app->window, first);
    app->whenNoSheet([&] { waited = true; });
    EXPECT_FALSE(waited);

    QTest::keyClick(app->linkSheet, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return waited; }));
    EXPECT_FALSE(app->linkSheet);
    EXPECT_FALSE(app->linkSheetCamera);
    EXPECT_NE(app->window, first) << "rebuilt once the sheet had gone";
    EXPECT_FALSE(app->sheetIsUp());

    app->linkSheetCamera = "Cam A";
    app->presentLinkSheet();
    ASSERT_TRUE(app->linkSheet) << "a sheet closed by Escape opens again";
    EXPECT_EQ(app->linkSheet->parentWidget(), app->window.data());
    app->closeLinkSheet();
    EXPECT_FALSE(app->linkSheet);
}

}  // namespace
