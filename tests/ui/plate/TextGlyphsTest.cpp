// Every character the program's texts are written with has a glyph in a font
// the program ships (the built-in IBM Plex faces) or installs (the font
// packages scripts/deps.sh installs), and the plate's faces draw it, through
// Qt's fallback where they lack it, never as the missing-glyph box. The
// characters are read from the sources, so a new text with a character no
// such font has fails here.
#include "ui/plate/PlateTestSupport.h"
#include "ui/plate/SourceTexts.h"

#include <QDirIterator>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

namespace textglyphs {

std::filesystem::path checkout() { return std::filesystem::path(PARLANE_FIXTURES).parent_path().parent_path(); }

std::string named(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    return std::string(code) + " " + QString::fromUcs4(&c, 1).toStdString();
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The font packages in the list scripts/deps.sh installs: its words that
// begin "fonts-", comments left out.
std::vector<std::string> fontPackages() {
    std::vector<std::string> out;
    std::istringstream script(readAll(checkout() / "scripts" / "deps.sh"));
    const std::regex word(R"((^|\s)(fonts-[a-z0-9.+-]+))");
    for (std::string line; std::getline(script, line);) {
        line = line.substr(0, line.find('#'));
        for (std::sregex_iterator m(line.begin(), line.end(), word), end; m != end; ++m) out.push_back((*m)[2]);
    }
    return out;
}

// The font files an installed package put on this machine; nothing when it
// is not installed.
std::optional<std::vector<QString>> packageFonts(const std::string& package) {
    QProcess dpkg;
    dpkg.start("dpkg-query", {"-L", QString::fromStdString(package)});
    if (!dpkg.waitForFinished(int(testsupport::patience.count())) || dpkg.exitStatus() != QProcess::NormalExit ||
        dpkg.exitCode() != 0)
        return std::nullopt;
    std::vector<QString> out;
    for (const QString& file : QString::fromUtf8(dpkg.readAllStandardOutput()).split('\n'))
        if (file.endsWith(".ttf") || file.endsWith(".otf")) out.push_back(file);
    return out;
}

// The faces built into the program.
std::vector<QString> shippedFonts() {
    std::vector<QString> out;
    for (QDirIterator it(":/plate/fonts"); it.hasNext();) out.push_back(it.next());
    return out;
}

// Whether Qt, drawing `c` in `font`, finds a glyph for it in some font (the
// face itself or a fallback), not the missing-glyph box of the face.
bool drawsWithAGlyph(const QFont& font, char32_t c) {
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    if (runs.isEmpty()) return false;
    for (const QGlyphRun& run : runs)
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return false;
    return true;
}

const std::map<char32_t, std::string>& programCharacters() {
    static const auto found = sourcetexts::drawnCharactersUnder(checkout() / "src");
    return found;
}

struct Case {
    const char* what;
    const char* code;
    std::map<char32_t, int> expected;
};

// The reading of the sources itself: what a literal holds as the compiler
// reads it, and nothing from comments or numbers.
TEST(SourceTexts, TheCharactersOfTheLiteralsAreReadAsTheCompilerReadsThem) {
    const Case cases[] = {
        {"characters written out", "f(\"ready \xE2\x80\x94 go\");", {{U'\u2014', 1}}},
        {"\\u, \\U and \\x escapes",
         "a = \"\\u2192\";\nb = \"(\\xC3\\x97\" + n;\nc = \"\\U0001F600\";",
         {{U'\u2192', 1}, {U'\u00D7', 2}, {U'\U0001F600', 3}}},
        {"comments are not texts",
         "// \xE2\x80\x9Cquoted\xE2\x80\x9D\n/* \xE2\xA4\x92\n */ x = \"a \xE2\x80\xA6\";",
         {{U'\u2026', 3}}},
        {"a quote inside a literal or a character ends nothing",
         "s = \"say \\\"\xE2\x86\x90\\\" \xE2\x86\x92\"; q = '\"'; t = \"\xE2\x86\x91\";",
         {{U'\u2190', 1}, {U'\u2192', 1}, {U'\u2191', 1}}},
        {"a digit separator is not a character literal",
         "n = 1'000; m = 0xFF'FF; c = u'\xE2\x80\x94'; d = \"\xC2\xB7\";",
         {{U'\u2014', 1}, {U'\u00B7', 1}}},
        {"a raw string as it stands", "r = R\"x(a \")\\u2014 \xE2\x87\xA0)x\";", {{U'\u21E0', 1}}},
        {"a character named by number", "QChar(0x2026); QChar(0x20); MyQChar(0x2014);", {{U'\u2026', 1}}},
        {"an escaped backslash, controls and separators draw nothing",
         "a = \"\\\\u2028\"; b = \"\\n\\t\\x7F\"; c = \"\\u2028\\u00AD\";",
         {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sourcetexts::drawnCharacters(c.code), c.expected) << c.what;
}

// Each character the program's texts use is in a font the program ships or
// a font package scripts/deps.sh installs: not in a font that happens to be
// on this machine.
TEST(TextGlyphs, EveryCharacterOfTheProgramsTextsIsInAFontItShipsOrInstalls) {
    const auto& characters = programCharacters();
    // The reading found the texts: the em dash is in hundreds of them.
    ASSERT_TRUE(characters.contains(U'\u2014'));

    std::vector<QString> fonts = shippedFonts();
    ASSERT_EQ(fonts.size(), 6u) << "the built-in faces are not in the program's resources";
    const auto packages = fontPackages();
    ASSERT_FALSE(packages.empty()) << "scripts/deps.sh installs no font package";
    for (const auto& package : packages) {
        const auto files = packageFonts(package);
        ASSERT_TRUE(files) << package << ", which scripts/deps.sh installs, is not installed: run scripts/deps.sh";
        ASSERT_FALSE(files->empty()) << package << " put no font file on this machine";
        fonts.insert(fonts.end(), files->begin(), files->end());
    }
    std::vector<QRawFont> faces;
    for (const QString& file : fonts) {
        faces.emplace_back(file, 12);
        ASSERT_TRUE(faces.back().isValid()) << file.toStdString() << " does not load";
    }

    std::string uncovered;
    for (const auto& [c, place] : characters) {
        const bool covered = std::any_of(faces.begin(), faces.end(),
                                         [c = c](const QRawFont& f) { return f.supportsCharacter(uint(c)); });
        if (!covered) uncovered += "\n  " + named(c) + " (first in " + place + ")";
    }
    EXPECT_TRUE(uncovered.empty()) << "characters of the program's texts that no font it ships or installs has:"
                                   << uncovered;
}

// Drawn in each face the windows use, every character comes out as a glyph
// of some font: none falls to the face's missing-glyph box.
TEST(TextGlyphs, ThePlatesFacesDrawEveryCharacterOfTheProgramsTexts) {
    ASSERT_FALSE(Plate::fontProblem()) << *Plate::fontProblem();
    const std::pair<const char*, QFont> faces[] = {
        {"Plex Mono", Plate::mono(12)},
        {"Plex Mono Medium", Plate::mono(12, QFont::Medium)},
        {"Plex Mono SemiBold", Plate::mono(12, QFont::DemiBold)},
        {"Plex Mono Italic", Plate::italic(Plate::mono(12))},
        {"Plex Sans", Plate::sans(12)},
        {"Plex Sans SemiBold", Plate::sans(12, QFont::DemiBold)},
    };
    for (const auto& [name, font] : faces) {
        std::string boxed;
        for (const auto& [c, place] : programCharacters())
            if (!drawsWithAGlyph(font, c)) boxed += "\n  " + named(c) + " (first in " + place + ")";
        EXPECT_TRUE(boxed.empty()) << name << " draws these as the missing-glyph box:" << boxed;
    }
}

}  // namespace textglyphs
