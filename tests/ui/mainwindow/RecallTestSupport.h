#pragma once
// Helpers for the recall views' tests: the plate's own test store (so mode
// and scale come from the test) and the grabs saved for review under the
// build folder.
#include "ui/plate/PlateTestSupport.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace recalltest {

inline std::filesystem::path grabDir() {
    auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "mainwindow";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void saveGrab(QWidget& w, const std::string& name) {
    const auto path = grabDir() / name;
    EXPECT_TRUE(platetest::grabOf(w).save(QString::fromStdString(path.string()))) << path;
}

inline const char* modeName(Plate::Mode mode) { return mode == Plate::Mode::day ? "day" : "night"; }

}  // namespace recalltest
