// The HELO password dialog counts as a sheet on the real window: while it
// runs the shell says a sheet is up and a rebuild waits; once it has gone,
// what waited runs.
#include "shell/ShellTestSupport.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/SettingsTable.h"

#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

struct HeloPasswordSheet : shelltest::Home {};

TEST_F(HeloPasswordSheet, ARebuildAndWhatWaitsForNoSheetWaitForThePasswordDialog) {
    ParlaneDocument d;
    HeloDef helo;
    helo.name = "Stage";
    helo.host = "127.0.0.1";
    d.settings.helos = std::vector<HeloDef>{helo};
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    // The HELO table with the HELO selected, as the Settings tab shows it.
    SettingsTableView table(
        {{"helo-name", "Name", 160}}, [] { return 1; }, [](int, const std::string&) { return QString("Stage"); },
        [](SettingsTableView&, int, const std::string&, QWidget*) -> QWidget* { return nullptr; }, "HELOs");
    table.reload();
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.selectRow(0);
    app->heloTable = &table;

    QPointer<QMainWindow> first = app->window;
    bool sawSheet = false, waited = false, ranUnder = false;
    std::function<void()> poll = [&] {
        if (!app->heloPasswordDialog || !app->heloPasswordDialog->isVisible()) {
            QTimer::singleShot(0, &table, poll);
            return;
        }
        sawSheet = app->sheetIsUp();
        app->rebuildUI();  // as a scale step would
        EXPECT_EQ(app->window, first);
        app->whenNoSheet([&] {
            waited = true;
            ranUnder = static_cast<bool>(app->heloPasswordDialog);
        });
        EXPECT_FALSE(waited);
        QTest::mouseClick(app->heloPasswordDialog->findChild<PlateButton*>("heloPasswordCancel"), Qt::LeftButton);
    };
    QTimer::singleShot(0, &table, poll);
    app->heloPasswordTapped();
    EXPECT_TRUE(sawSheet);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(ranUnder);
    EXPECT_NE(app->window, first) << "rebuilt once the dialog had gone";
    EXPECT_FALSE(app->sheetIsUp());
    app->heloTable = nullptr;
}

}  // namespace
