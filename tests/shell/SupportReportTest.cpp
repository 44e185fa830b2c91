// The support report's text from a snapshot the test fills: the golden file
// (every section, the edge cases that decide a line, escaped outside text,
// the log's last 400 lines, the two newest crash reports cut at 220 lines)
// byte for byte, under the C locale and under de_DE; and the rules the
// golden file cannot show alone, as tables.
#include "shell/SupportReport.h"
#include "shell/SupportReportReaders.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A wall time given as this machine's local time, so the report shows these
// digits in any time zone.
platform::WallTime localWallTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // The tm fields count years from 1900 and months from 0, so 2026 and 12 are stored as 126 and
    // 11.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Minus one leaves mktime to find out whether summer time holds on that date; a zero would
    // claim it does not and could move a summer time by an hour.
    tm.tm_isdst = -1;
    return platform::WallClock::from_time_t(std::mktime(&tm));
}

void writeReportFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// file must check for that itself.
std::string readReportFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path goldenReport = fs::path(PARLANE_FIXTURES) / "support-report.txt";

// files stands first because crashes and log are built from its path, and members are initialised
// in the order they are declared. mono is read once, so an age such as mono - 300ms is exactly 300
// ms however long the test runs.
struct SupportReportText : ::testing::Test {
    testsupport::TempDir files;
    fs::path crashes = files.path() / "crash";
    fs::path log = files.path() / "Parlane 2026-12-15 133005.log";
    platform::MonoTime mono = platform::monoNow();

    SupportReportText() { fs::create_directories(crashes); }

    // A snapshot that reaches every section's edge cases.
    SupportReport::Snapshot filled() {
        std::string logText;
        for (int i = 1; i <= 10'000; ++i)
            logText += "[2026-12-15 13:30:05.000] system — line " + std::to_string(i) + "\n";
        writeReportFile(log, logText);
        writeReportFile(crashes / "_opt_parlane_bin_parlane.1000.2026-12-01.crash", "ProblemType: Crash\nthe oldest\n");
        writeReportFile(crashes / "_opt_parlane_bin_parlane.1000.2026-12-02.crash",
                        "ProblemType: Crash\nExecutablePath: /opt/parlane/bin/parlane\nSignal: 11");
        std::string longCrash;
        for (int i = 1; i <= 300; ++i) longCrash += "C line " + std::to_string(i) + "\n";
        writeReportFile(crashes / "_usr_local_bin_PARLANE.1000.crash", longCrash);
        writeReportFile(crashes / "_usr_bin_olad.1000.crash", "not ours\n");

        SupportReport::Snapshot s;
        s.now = localWallTime(2026, 12, 15, 14, 30, 5);
        s.nowMono = mono;
        s.version = "1.4-dev";
        s.build = "77";
        s.programPath = "/opt/parlane/bin/parlane";
        s.system = "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-28-amd64";
        s.host = "booth";
        s.launchedAtWall = localWallTime(2026, 12, 15, 13, 30, 5);
        // The wall clock times lie exactly 3600 s apart but the monotonic ones 3600.9 s, so a
        // duration rounded to whole seconds differs from one that is cut off: 3601 against 3600.
        s.launchedAtMono = mono - 3600900ms;
        s.enabled = true;
        s.document = "/home/op/Shows/Spring Gala.parlane";
        s.cues = 12;
        s.saveFailure = "could not write /home/op/Shows/Spring Gala.parlane: No space left on device";
        // The line feed inside the second name could split a report line in two. The same name
        // comes back in ifaces, rules and presence, and must be spelled alike in all of them.
        s.missingIfaces = {"enp0s31f6", "dock\n0"};
        s.silenced = {"desk \u2192 enp0s31f6 (off)", "cams \u2192 wlan0"};
        s.ifaces = {
            {.name = "enp0s31f6", .display = "Ethernet", .ip = "10.0.0.5"},
            {.name = "lo", .display = "Loopback", .ip = "127.0.0.1"},
            {.name = "wlan0", .display = "Wi-Fi", .ip = "192.168.100.200"},
            {.name = "dock\n0", .display = "USB\x1B[2J dock", .ip = "10.1.1.1"},
        };
        s.rules = {IfaceRule{.name = "enp0s31f6", .enabled = false, .artnet = false}, IfaceRule{.name = "lo"},
                   IfaceRule{.name = "dock\n0", .enabled = true, .osc = false, .artnet = false, .sacn = false}};
        s.presence["lo"].lastArtNet = mono - 3900ms;
        s.presence["lo"].lastSACN = mono - 200ms;
        s.presence["wlan0"].lastSACNAnnounce = mono - 12700ms;
        // Indexing the map is enough to create the record. enp0s31f6 gets none, so a record with
        // no times and no record at all are both covered.
        s.presence["dock\n0"];  // a record with nothing in it
        s.dmxAliases = {DMXAlias{.name = "desk", .net = "sacn", .universe = 1},
                        DMXAlias{.name = "haze", .net = "artnet", .universe = 3},
                        DMXAlias{.name = "spare", .net = "sacn", .universe = 9}};
        s.slotInterfaces = {{"desk", "lo"}};
        // The lambda holds this and reads mono when it is called, so the snapshot must not be used
        // after the fixture is gone. No value and a Frame whose fields were never set are
        // different cases; the spare alias on universe 9 gets no value on every interface.
        s.frame = [this](const std::string& net, int universe,
                         const std::string& iface) -> std::optional<DMXReceiver::Frame> {
            DMXReceiver::Frame f;
            if (net == "sacn" && universe == 1 && iface == "lo") {
                f.frames = 50;
                f.lastFrame = mono - 5500ms;
                f.sourceName = "Lo desk";
                return f;
            }
            if (net == "sacn" && universe == 1 && iface == "") {
                f.frames = 700;
                f.lastFrame = mono - 300ms;
                f.sourceName = "FOH\nconsole";
                return f;
            }
            if (net == "sacn" && universe == 1 && iface == "wlan0") {
                f.frames = 9;
                f.lastFrame = mono - 1s;
                return f;
            }
            if (net == "artnet" && universe == 3 && iface == "lo") return f;  // made, never filled
            return std::nullopt;
        };
        CameraDef cam1{.name = "Cam 1", .host = "10.0.0.21", .mac = "7c:2e:0d:11:22:33", .followMAC = false};
        CameraDef cam2{.name = "Cam 2", .host = "10.0.0.22:8080"};
        s.cameras = {cam1, cam2};
        // Cam 2 is in the show without a client state and Cam 9 has a state without being in the
        // show, so the two lists disagree in both directions.
        s.cameraClients["Cam 1"] = {"connected", "URSA Broadcast G2\n8.6"};
        s.cameraClients["Cam 9"] = {"failed", "not in the show"};
        CameraLink gain{.camera = "Cam 1", .param = "gain", .slot = "desk", .channel = 12};
        CameraLink odd{.camera = "Cam 1", .param = "shutterAngleX", .slot = "haze", .channel = 2, .enabled = false};
        CameraLink spare{.camera = "Cam 2", .param = "wb", .slot = "spare", .channel = 512};
        s.cameraLinks = {gain, odd, spare};
        s.manualLinks = {gain.id};
        // Only desk channel 12, the gain link's source, has a level. The other two links get none;
        // levelExcuse then has a reason for haze and an empty one for spare.
        s.level = [](const std::string& slot, std::int64_t channel) -> std::optional<int> {
            if (slot == "desk" && channel == 12) return 128;
            return std::nullopt;
        };
        s.levelExcuse = [](const std::string& slot) -> std::string {
            return slot == "haze" ? "waiting for Art-Net u3" : "";
        };
        s.logFile = log;
        s.crashFolder = crashes;
        return s;
    }
};

}  // namespace

TEST_F(SupportReportText, TheFilledSnapshotGivesTheGoldenReportUnderEveryLocale) {
    const std::string expected = readReportFile(goldenReport);
    const std::string written = SupportReport::text(filled());
    // Saved before the checks, because the ASSERT below ends the test when the golden file is
    // missing, and the text would then be lost.
    if (written != expected) writeReportFile(fs::path(PARLANE_BINARY_DIR) / "support-report.actual.txt", written);
    ASSERT_FALSE(expected.empty()) << goldenReport;
    EXPECT_EQ(written, expected) << "written to " << PARLANE_BINARY_DIR << "/support-report.actual.txt";

    // Numbers and times ignore the operator's language.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const QLocale oldQt;
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    QLocale::setDefault(QLocale("de_DE"));
    // filled() writes the same files again and uses the same mono, so the second text may differ
    // from the first only through the locale.
    const std::string german = SupportReport::text(filled());
    // Both settings hold for the whole process and would reach later tests. oldC is a string of
    // its own because a later setlocale call may overwrite the text the first one pointed to.
    std::setlocale(LC_ALL, oldC.c_str());
    QLocale::setDefault(oldQt);
    EXPECT_EQ(german, expected);
}

TEST_F(SupportReportText, EveryHeadingIsSeventyTwoCharactersAndTheTextEndsInALineFeed) {
    const std::string written = SupportReport::text(filled());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), '\n');  // the first line is empty
    EXPECT_EQ(written.back(), '\n');
    int headings = 0;
    for (const auto& line : SupportReportReaders::splitLines(written)) {
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        if (line.rfind("=== ", 0) != 0) continue;
        ++headings;
        EXPECT_EQ(line.size(), SupportReport::headingWidth) << line;
    }
    EXPECT_EQ(headings, 7);

    std::vector<std::string> lines;
    // head() adds an empty line and then the heading. The "=== " takes 4 of the 72 characters,
    // which leaves room for 68 of the 80 given; the rest is cut, not wrapped.
    SupportReport::head(lines, std::string(80, 'x'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "=== " + std::string(68, 'x'));
}

TEST_F(SupportReportText, MissingSourcesPrintTheirFallbacks) {
    SupportReport::Snapshot s;
    s.now = localWallTime(2026, 1, 2, 3, 4, 5);
    s.nowMono = mono;
    s.launchedAtWall = s.now;
    s.launchedAtMono = mono;
    s.version = "1.4";
    s.ifaces = {{.name = "eth0", .display = "Ethernet", .ip = "10.0.0.5"}};
    // Only the name is set, so the expected "sacn u1" comes from the alias's defaults, as "ch 1"
    // and "on:true" come from the link's.
    s.dmxAliases = {DMXAlias{.name = "desk"}};
    s.cameraLinks = {CameraLink{.camera = "Cam", .param = "gain", .slot = "desk"}};
    s.crashFolder = files.path() / "no such folder";
    const std::string written = SupportReport::text(s);
    // Each text begins and ends with a line feed, so it matches whole lines only, and the one with
    // three lines also fixes their order.
    for (const char* line : {
             "\nversion           1.4 (build ?)\n",
             "\ndocument          UNSAVED\n",
             "\ngate              DISABLED\n",
             "\nmissing interfaces  none\nsilenced in settings  none\nnothing arriving on   none\n",
             "\non   eth0     10.0.0.5         rx:-   nothing heard   Ethernet\n",
             "\ndesk  sacn u1  pinned:(any)  nothing heard\n",
             "\n  link Cam Gain <- desk ch 1  on:true manual:false  level:none (-)\n",
             "\n(no session log \u2014 not opened)\n",
             "\n(none)\n",
         })
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(written.find("NOT SAVING"), std::string::npos);
    EXPECT_EQ(written.find("<- a local build"), std::string::npos);

    // A log that could not be opened says why; one that is not UTF-8 reads
    // as none.
    s.logFile = files.path() / "gone.log";
    s.logOpenError = "could not create /x: Permission denied";
    EXPECT_NE(SupportReport::text(s).find("\n(no session log \u2014 could not create /x: Permission denied)\n"),
              std::string::npos);
    // C3 opens a two-byte UTF-8 character whose second byte must lie between 80 and BF; 28 does
    // not. The valid first line does not save the file.
    writeReportFile(files.path() / "bad.log", "fine\n\xC3\x28\n");
    s.logFile = files.path() / "bad.log";
    s.logOpenError.reset();
    EXPECT_NE(SupportReport::text(s).find("\n(no session log \u2014 not opened)\n"), std::string::npos);
}

TEST(SupportReportName, TheFileIsNamedToTheMinute) {
    // The 59 seconds are dropped, not rounded up: 05:06:59 still gives 0506.
    EXPECT_EQ(SupportReport::fileName(localWallTime(2026, 3, 4, 5, 6, 59)), "Parlane support 2026-03-04 0506.txt");
}
