// The plate's fonts: the IBM Plex faces built into the program, registered
// on first use, with the system's fixed and general fonts standing in for a
// face that is not there.
#include "ui/plate/Plate.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

namespace Plate {

namespace {

const QString kMono = QStringLiteral("IBM Plex Mono");
const QString kSans = QStringLiteral("IBM Plex Sans");

// The faces the windows use, as built into the program's resources.
const char* const kFaceFiles[] = {
    "IBMPlexMono-Regular.ttf", "IBMPlexMono-Medium.ttf",  "IBMPlexMono-SemiBold.ttf",
    "IBMPlexMono-Italic.ttf",  "IBMPlexSans-Regular.ttf", "IBMPlexSans-SemiBold.ttf",
};

// Registers the built-in faces once; the names of those that failed.
const std::vector<std::string>& unloadedFaces() {
    static const std::vector<std::string> failed = [] {
        std::vector<std::string> out;
        for (const char* file : kFaceFiles) {
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/plate/fonts/") + QLatin1String(file)) < 0)
                out.emplace_back(file);
        }
        return out;
    }();
    return failed;
}

bool faceAvailable(const QString& family, QFont::Weight weight, bool italic) {
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) == weight && QFontDatabase::italic(family, style) == italic)
            return true;
    }
    return false;
}

// Whether a Plex face is there, looked up once per face: the database does
// not change once the built-in faces are in, and every table cell asks for
// its font each time it is painted. Asked only once hasPlexMono() or
// hasPlexSans() has registered the faces.
bool monoFaceAvailable(QFont::Weight face) {
    static const bool regular = faceAvailable(kMono, QFont::Normal, false);
    static const bool medium = faceAvailable(kMono, QFont::Medium, false);
    static const bool semibold = faceAvailable(kMono, QFont::DemiBold, false);
    return face == QFont::DemiBold ? semibold : face == QFont::Medium ? medium : regular;
}

bool sansFaceAvailable(QFont::Weight face) {
    static const bool regular = faceAvailable(kSans, QFont::Normal, false);
    static const bool semibold = faceAvailable(kSans, QFont::DemiBold, false);
    return face == QFont::Normal ? regular : semibold;
}

QFont sized(QFont f, double size) {
    f.setPointSizeF(qtPoints(fontSize(size)));
    return f;
}

}  // namespace

double qtPoints(double pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / (dpi > 0 ? dpi : 96.0);
}

bool familyMatches(const QString& family) {
    unloadedFaces();
    QFont f(family);
    f.setPointSizeF(qtPoints(10));
    return QFontInfo(f).family() == family;
}

bool hasPlexMono() {
    static const bool has = familyMatches(kMono);
    return has;
}

bool hasPlexSans() {
    static const bool has = familyMatches(kSans);
    return has;
}

QFont mono(double size, QFont::Weight weight) {
    const QFont::Weight face = (weight == QFont::DemiBold || weight == QFont::Bold) ? QFont::DemiBold
                               : weight == QFont::Medium                            ? QFont::Medium
                                                                                    : QFont::Normal;
    if (hasPlexMono() && monoFaceAvailable(face)) {
        QFont f(kMono);
        f.setWeight(face);
        return sized(f, size);
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setWeight(weight);
    return sized(f, size);
}

QFont sans(double size, QFont::Weight weight) {
    const QFont::Weight face = weight == QFont::Normal ? QFont::Normal : QFont::DemiBold;
    if (hasPlexSans() && sansFaceAvailable(face)) {
        QFont f(kSans);
        f.setWeight(face);
        return sized(f, size);
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setWeight(weight);
    return sized(f, size);
}

QFont italic(const QFont& font) {
    QFont f = font;
    const bool plex = font.family() == kMono || font.family() == kSans;
    if (plex && !faceAvailable(font.family(), font.weight(), true)) {
        // Slanting a Plex face by hand would look like neither; the system's
        // own font has a real italic.
        f = QFontDatabase::systemFont(font.family() == kMono ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
        f.setWeight(font.weight());
        f.setPointSizeF(font.pointSizeF());
        f.setLetterSpacing(font.letterSpacingType(), font.letterSpacing());
    }
    f.setItalic(true);
    return f;
}

QFont rowFont() { return mono(large() ? 15 : 11.5); }

std::optional<std::string> fontProblem() {
    const auto& failed = unloadedFaces();
    if (!failed.empty()) {
        std::string names;
        for (const auto& f : failed) names += (names.empty() ? "" : ", ") + f;
        return "the built-in fonts " + names +
               " could not be loaded — the system's own fixed and general fonts stand in for them";
    }
    if (!hasPlexMono() || !hasPlexSans()) {
        return std::string(hasPlexMono() ? "IBM Plex Sans" : "IBM Plex Mono") +
               " is not available after loading the built-in fonts — the system's own fixed and general fonts "
               "stand in for it";
    }
    return std::nullopt;
}

TextAttributes capsAttributes(double size, const QColor& color, double kern, QFont::Weight weight) {
    QFont f = mono(size, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    return {f, color};
}

TextAttributes textAttributes(const std::optional<QFont>& font, const std::optional<QColor>& color,
                              TextAttributes extra) {
    if (font) {
        extra.font = *font;
    } else {
        extra.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        extra.font.setWeight(QFont::Normal);
        extra.font.setPointSizeF(qtPoints(12));
    }
    extra.color = color ? *color : QGuiApplication::palette().color(QPalette::WindowText);
    return extra;
}

}  // namespace Plate
