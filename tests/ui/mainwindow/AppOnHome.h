#pragma once
// The fixtures of the window parts' tests: a stand-in application (the
// Monitor's, the Recall page's, or a test's own kind of them) on a temporary
// home with its own defaults store, and the same with the plate reading that
// store in the style the program runs in.
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateStyle.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace mainwindowtest {

template <class App>
struct AppOnHome : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    App app{defaults};
};

template <class App>
struct PlatedAppOnHome : AppOnHome<App> {
    PlatedAppOnHome() {
        Plate::useDefaults(this->defaults);
        Plate::applyStyle();
    }
};

}  // namespace mainwindowtest
