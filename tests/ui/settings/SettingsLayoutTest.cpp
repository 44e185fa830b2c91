// The layout rules of the settings pages: a host shows one view alone, the
// old one going; views made as wide as the first; a chip's row.
#include "support/TestSupport.h"
#include "ui/plate/PlateCheck.h"
#include "ui/settings/SettingsLayout.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SettingsLayout, AHostShowsOneViewAloneAndLetsTheOldOneGo) {
    QWidget host;
    host.resize(300, 200);
    QPointer<QWidget> first = new QWidget;
    SettingsLayout::show(first, &host);
    auto* second = new QLabel("second");
    SettingsLayout::show(second, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(host.layout()->count(), 1);
    EXPECT_EQ(second->parentWidget(), &host);
    EXPECT_EQ(second->geometry(), host.rect());  // pinned to every edge
    SettingsLayout::show(second, &host);         // the same view again stays
    QCoreApplication::processEvents();
    EXPECT_EQ(second->parentWidget(), &host);
    EXPECT_EQ(host.layout()->count(), 1);
}

TEST(SettingsLayout, SameWidthFollowsTheFirstAndAChipRowHoldsItsCaption) {
    SettingsLayout::sameWidth({});  // nothing to do
    QLabel wide("a rather long caption"), narrow("x"), other("yy");
    SettingsLayout::sameWidth({&wide, &narrow, &other});
    EXPECT_EQ(narrow.maximumWidth(), wide.sizeHint().width());
    EXPECT_EQ(other.minimumWidth(), wide.sizeHint().width());

    const auto toggle = SettingsLayout::houseToggle("listen for OSC on port", "");
    std::unique_ptr<QWidget> row(toggle.row);
    EXPECT_EQ(toggle.chip->parentWidget(), row.get());
    EXPECT_EQ(toggle.chip->width(), 52);
    EXPECT_TRUE(toggle.chip->toolTip().isEmpty());
    EXPECT_EQ(toggle.chip->labelText(), "OFF");
    EXPECT_EQ(row->findChild<QLabel*>()->text(), "listen for OSC on port");
}

}  // namespace
