// The support report's readers of untrusted files: the session log's last
// lines read from its end, the crash reports' heads, the crash folder's
// names. Bytes past the caps are never looked at (bytes there that are not
// UTF-8 change nothing), and a pipe, a link or another user's file planted
// in the crash folder is not read.
#include "shell/SupportReportReaders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace R = SupportReportReaders;

namespace {

void writeReaderFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string numberedLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

struct SupportReportFiles : ::testing::Test {
    testsupport::TempDir dir;
    fs::path file = dir.path() / "parlane.log";
};

}  // namespace

TEST_F(SupportReportFiles, TheLogTailKeepsTheLastPiecesAndItsEmptyLastOne) {
    struct Case {
        std::string bytes;
        std::size_t lines;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"", 400, {""}},
        {"a\nb", 400, {"a", "b"}},
        {"a\nb\n", 400, {"a", "b", ""}},
        {"a\nb\n", 2, {"b", ""}},
        {"\n\n\n", 2, {"", ""}},
        {numberedLines(1, 10), 400, R::splitLines(numberedLines(1, 10))},
        {numberedLines(1, 10'000), 400, R::splitLines(numberedLines(9'602, 10'000))},
    };
    for (const auto& c : cases) {
        writeReaderFile(file, c.bytes);
        auto tail = R::logTail(file, c.lines);
        ASSERT_TRUE(tail) << c.bytes.substr(0, 40);
        EXPECT_EQ(*tail, c.tail) << c.bytes.substr(0, 40);
    }
}

TEST_F(SupportReportFiles, TheLogTailNeverReadsPastItsByteCap) {
    // Not UTF-8 before the cap: never read, so the tail is still text.
    const std::string lastLines = numberedLines(1, 5);
    writeReaderFile(file, std::string("\xFF\xFE garbage \xC3") + "\ncut line " + lastLines);
    auto tail = R::logTail(file, 400, lastLines.size() + 4);
    ASSERT_TRUE(tail);
    // The line the cap fell into is left out.
    EXPECT_EQ(*tail, (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", ""}));

    // One line longer than the cap: its end, from a character's start.
    writeReaderFile(file, "\xFF" + std::string(100, 'x') + "\xC3\xA9\xC3\xA9");
    tail = R::logTail(file, 400, 3);
    ASSERT_TRUE(tail);
    EXPECT_EQ(*tail, (std::vector<std::string>{"\xC3\xA9"}));

    // Not UTF-8 inside what is read: no log.
    writeReaderFile(file, "fine\n\xC3\x28\nfine\n");
    EXPECT_FALSE(R::logTail(file));
    EXPECT_FALSE(R::logTail(dir.path() / "absent.log"));
    EXPECT_FALSE(R::logTail(dir.path()));  // a folder
}

TEST_F(SupportReportFiles, ACrashHeadStopsAtItsLinesAndBytes) {
    // Not UTF-8 within the bytes read, even after line 220: only the name.
    writeReaderFile(file, numberedLines(1, 300) + "\xFF\xFF");
    auto head = R::fileHead(file);
    EXPECT_FALSE(head);

    // Bytes past the cap are never read: the invalid tail changes nothing.
    const std::string start = numberedLines(1, 3);
    writeReaderFile(file, start + "\xFF\xFF\xFF");
    head = R::fileHead(file, 220, start.size());
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, (std::vector<std::string>{"line 1", "line 2", "line 3", ""}));

    // 220 lines of a long report.
    writeReaderFile(file, numberedLines(1, 300));
    head = R::fileHead(file);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->size(), 220u);
    EXPECT_EQ(head->back(), "line 220");

    // A cap inside a character keeps the characters before it whole.
    writeReaderFile(file, "caf\xC3\xA9 au lait");
    head = R::fileHead(file, 220, 4);
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, (std::vector<std::string>{"caf"}));
    head = R::fileHead(file, 220, 5);
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, (std::vector<std::string>{"caf\xC3\xA9"}));

    // Not UTF-8 within the cap: nothing but the name.
    writeReaderFile(file, "ProblemType: Crash\n\xC0\xAF\n");
    EXPECT_FALSE(R::fileHead(file));
}

TEST_F(SupportReportFiles, APipeALinkOrAStrangersFileInTheCrashFolderIsNotRead) {
    const fs::path crashes = dir.path() / "crash";
    fs::create_directories(crashes);
    writeReaderFile(dir.path() / "id_ed25519", "PRIVATE KEY\n");

    const fs::path pipe = crashes / "_usr_bin_parlane.1000.crash";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    EXPECT_FALSE(R::fileHead(pipe, 220, 1024, true));  // returns at once: nothing waits on a writer
    EXPECT_FALSE(R::logTail(pipe));

    const fs::path link = crashes / "parlane.crash";
    fs::create_symlink(dir.path() / "id_ed25519", link);
    EXPECT_FALSE(R::fileHead(link, 220, 1024, true));

    const fs::path stranger = crashes / "parlane.other.crash";
    writeReaderFile(stranger, "ProblemType: Crash\n");
    ASSERT_EQ(::chown(stranger.c_str(), 4242, 4242), 0) << "the test command runs as root";
    EXPECT_FALSE(R::fileHead(stranger, 220, 1024, true));
    EXPECT_TRUE(R::fileHead(stranger, 220, 1024, false));
    ASSERT_EQ(::chown(stranger.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(R::fileHead(stranger, 220, 1024, true));
}

TEST_F(SupportReportFiles, TheCrashFolderGivesTheTwoNewestNamesOfParlane) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {{}, {}},
        {{"_usr_bin_olad.0.crash"}, {}},
        {{"parlane.A", "parlane.B", "parlane.C"}, {"parlane.B", "parlane.C"}},
        {{"_opt_PARLANE_bin.crash", "x.crash"}, {"_opt_PARLANE_bin.crash"}},
        {{"Parlane Z", "parlane a"}, {"Parlane Z", "parlane a"}},  // plain byte order
    };
    for (const auto& c : cases) {
        testsupport::TempDir folder;
        for (const auto& n : c.names) writeReaderFile(folder.path() / n, "x\n");
        EXPECT_EQ(R::crashNames(folder.path()), c.kept) << c.names.size();
    }
    EXPECT_TRUE(R::crashNames(dir.path() / "absent").empty());
}

TEST(SupportReportUtf8, TheCheckRefusesWhatIsNotUtf8) {
    struct Case {
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"", true},      {"plain", true},     {"\xE2\x80\x94", true},  {"\xF0\x9F\x8E\xAD", true},  {"\xFF", false},
        {"\xC3", false}, {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE2\x80", false},
        {"\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(R::isUtf8(c.bytes), c.ok) << testing::PrintToString(c.bytes);
}
