// The manual against the program: every command the main menu enables is in
// the manual's table of menus and keys, and no paragraph, list item or table
// row that names it calls it missing (greyed out, not in this build).
#include "shell/ShellTestSupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>

namespace manualtruth {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The reader's words of a piece of the page: tags gone, the few entities
// the manual uses read, runs of white space one blank.
std::string readerText(const std::string& html) {
    static const std::vector<std::pair<std::string, std::string>> entities = {
        {"&hellip;", "\u2026"}, {"&nbsp;", " "},       {"&mdash;", "\u2014"}, {"&rarr;", "\u2192"},
        {"&amp;", "&"},         {"&ldquo;", "\u201C"}, {"&rdquo;", "\u201D"}, {"&lsquo;", "\u2018"},
        {"&rsquo;", "\u2019"},  {"&middot;", "\u00B7"}, {"&minus;", "\u2212"}, {"&lt;", "<"},
        {"&gt;", ">"}};
    std::string s = std::regex_replace(html, std::regex("<[^>]*>"), " ");
    for (const auto& [entity, text] : entities)
        for (auto at = s.find(entity); at != std::string::npos; at = s.find(entity, at + text.size()))
            s.replace(at, entity.size(), text);
    s = std::regex_replace(s, std::regex("&[#A-Za-z0-9]+;"), " ");
    return std::regex_replace(s, std::regex("\\s+"), " ");
}

// The page's statements: the text of every paragraph, list item, table row
// and heading, each on its own.
std::vector<std::string> statements(const std::string& html) {
    std::vector<std::string> out;
    const std::regex opening("<(p|li|tr|h[1-6])[ >]", std::regex::icase);
    std::vector<std::size_t> starts;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), opening); it != std::sregex_iterator(); ++it)
        starts.push_back(static_cast<std::size_t>(it->position()));
    starts.push_back(html.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        out.push_back(readerText(html.substr(starts[i], starts[i + 1] - starts[i])));
    return out;
}

// Words that say a command is not there to use.
const std::vector<std::string> kMissing = {"not in this build", "greyed out", "grayed out", "greyed", "not built",
                                           "does not do yet", "not available", "disabled in this build"};

// The name a statement calls a menu command by: its title without the
// trailing ellipsis, in any case ("Universe Window…" is "the Universe window").
std::string spokenName(const std::string& title) {
    std::string name = title;
    const std::string ellipsis = "\u2026";
    if (name.ends_with(ellipsis)) name.erase(name.size() - ellipsis.size());
    return lower(name);
}

// Whether a statement (in lower case) names the command: its name as whole
// words, so "new" is not found in "newest".
bool names(const std::string& statement, const std::string& name) {
    const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (auto at = statement.find(name); at != std::string::npos; at = statement.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !letter(statement[at - 1])) && (end >= statement.size() || !letter(statement[end])))
            return true;
    }
    return false;
}

struct Enabled {
    std::string menu;
    std::string title;
};

// What the manual gets wrong about these commands, one line each.
std::vector<std::string> untruths(const std::string& html, const std::vector<Enabled>& commands) {
    std::vector<std::string> found;
    const auto said = statements(html);
    for (const auto& c : commands) {
        const std::string name = spokenName(c.title);
        const bool listed = std::any_of(said.begin(), said.end(), [&](const std::string& s) {
            return s.find(" " + c.menu + " ") != std::string::npos && names(lower(s), name);
        });
        if (!listed) found.push_back(c.menu + " \u2192 " + c.title + ": not in the table of menus and keys");
        for (const auto& s : said) {
            const std::string l = lower(s);
            if (!names(l, name)) continue;
            for (const auto& word : kMissing)
                if (l.find(word) != std::string::npos) {
                    found.push_back(c.menu + " \u2192 " + c.title + ": called missing in \"" + s + "\"");
                    break;
                }
        }
    }
    return found;
}

std::string manualSource() {
    std::ifstream in(std::string(PARLANE_FIXTURES) + "/../../docs/manual.html");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace manualtruth

using ManualTruth = shelltest::Home;

TEST_F(ManualTruth, NoCommandTheMenuEnablesIsCalledMissingInTheManual) {
    ParlaneDocument d;
    d.entries = {CueEntry{}};
    auto app = launchWith(d);
    std::vector<manualtruth::Enabled> enabled;
    for (QAction* bar : app->window->menuBar()->actions()) {
        if (!bar->menu()) continue;
        for (QAction* a : bar->menu()->actions())
            if (!a->isSeparator() && a->isEnabled())
                enabled.push_back({bar->menu()->title().toStdString(), a->text().toStdString()});
    }
    ASSERT_GE(enabled.size(), 15u);
    const std::string html = manualtruth::manualSource();
    ASSERT_NE(html.find("<title>Parlane Manual</title>"), std::string::npos) << "the manual is not where it was looked for";
    const auto wrong = manualtruth::untruths(html, enabled);
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string all;
        for (const auto& w : wrong) all += w + "\n";
        return all;
    }();
}

// The check itself, on pages that get it wrong in each way it looks for.
TEST(ManualTruthCheck, FindsACommandCalledMissingOrLeftOutOfTheTable) {
    const std::vector<manualtruth::Enabled> commands = {{"File", "Universe Window\u2026"}, {"Help", "Quick Reference"}};
    const std::string table = "<table><tr><td>File</td><td>Universe Window&hellip;</td></tr>"
                              "<tr><td>Help</td><td>Quick Reference</td></tr></table>";
    struct Case {
        const char* what;
        std::string html;
        std::size_t wrong;
    };
    const std::vector<Case> cases = {
        {"a true page", table + "<p>The Universe window shows levels.</p>", 0},
        {"marked in the table", "<table><tr><td>File</td><td>Universe Window&hellip; (not in this build)</td></tr>"
                                "<tr><td>Help</td><td>Quick Reference</td></tr></table>",
         1},
        {"greyed out in a list item", table + "<ul><li>The Universe window is listed but greyed out.</li></ul>", 1},
        {"left out of the table", "<table><tr><td>File</td><td>Universe Window&hellip;</td></tr></table>", 1},
        {"another command's absence is no concern", table + "<p>The Flux window is not in this build.</p>", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(manualtruth::untruths(c.html, commands).size(), c.wrong) << c.what;
}
