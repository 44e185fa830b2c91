// Writes the program's icon into an icon theme folder, as the install puts
// it under share/icons/hicolor: the scalable SVG and every pixel size.
#include "ui/plate/AppIcon.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>

// Takes the theme folder as its only argument, writes the SVG first and then one PNG per size, and
// stops at the first file that fails. It returns 2 for wrong usage and 1 for a failed write; files
// already written stay in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icon theme folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path theme = argv[1];
    const std::string file = std::string(AppIcon::name);
    std::error_code ec;
    // The error code is not read: if the folder is missing, opening the file below fails and is
    // reported there.
    fs::create_directories(theme / "scalable" / "apps", ec);
    {
        std::ofstream out(theme / "scalable" / "apps" / (file + ".svg"), std::ios::binary | std::ios::trunc);
        out << AppIcon::svg();
        if (!out) {
            std::fprintf(stderr, "cannot write the scalable icon in %s\n", theme.c_str());
            return 1;
        }
    }
    for (int pixels : AppIcon::sizes()) {
        // A size of 48 goes to 48x48/apps under the theme folder.
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const fs::path dir = theme / size / "apps";
        fs::create_directories(dir, ec);
        if (!AppIcon::image(pixels).save(QString::fromStdString((dir / (file + ".png")).string()), "PNG")) {
            std::fprintf(stderr, "cannot write the %s icon in %s\n", size.c_str(), dir.c_str());
            return 1;
        }
    }
    return 0;
}
