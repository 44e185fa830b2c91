#pragma once
// An application object with its main window built, at a plate look chosen
// by the test (its own defaults store, so the mode and scale come from
// nothing stored before), and the window's parts by name.
#include "shell/ShellTestSupport.h"

#include "shell/BannerView.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PassThroughView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateStyle.h"

#include <QMainWindow>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace shelltest {

struct Window : Home {
    std::unique_ptr<AppDelegate> app = makeApp();

    Window() {
        Plate::useDefaults(defaults);
        Plate::applyPalette();
    }
    ~Window() override {
        app.reset();
        Plate::useDefaults(defaults);  // later tests start from nothing stored
        Plate::applyPalette();
    }

    void look(Plate::Mode mode, double scale) {
        Plate::setMode(mode);
        Plate::setScale(scale);
        Plate::applyPalette();
        Plate::applyStyle();  // the plate's own scroll bars, as the program runs
    }

    // The button with that title in the window, if any.
    PlateButton* button(const QString& title) const {
        for (auto* b : app->window->findChildren<PlateButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }

    std::vector<std::string> tabTitles() const {
        std::vector<std::string> out;
        for (const auto& b : app->tabButtons) out.push_back(b->text().toStdString());
        return out;
    }

    static std::filesystem::path grabDir() {
        auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "window";
        std::filesystem::create_directories(dir);
        return dir;
    }
    static void saveGrab(QWidget* w, const std::string& name) {
        const auto path = grabDir() / name;
        EXPECT_TRUE(w->grab().save(QString::fromStdString(path.string()))) << path;
    }
};

} // namespace shelltest
