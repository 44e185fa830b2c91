// The show file: older files brought up to date on load and saved to their
// golden bytes, the realistic show saved byte for byte as it was, the save
// that replaces the file in one step and leaves it alone when it fails, load
// errors, and the remembered path of the last document.
#include "model/DocStore.h"

#include "model/JsonCodec.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const fs::path fixtures = fs::path(PARLANE_FIXTURES) / "model";

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

ParlaneDocument loadOrFail(const fs::path& p) {
    auto loaded = DocStore::load(p);
    EXPECT_TRUE(loaded.ok()) << p << ": " << loaded.error.description;
    return loaded.ok() ? *loaded.document : ParlaneDocument{};
}

// Links made from camera patches get fresh ids at every load; the golden
// files hold these in their place, in list order.
void numberLinkIds(ParlaneDocument& doc) {
    if (!doc.settings.cameraLinks) return;
    int k = 0;
    for (auto& link : *doc.settings.cameraLinks) {
        char text[40];
        std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++k);
        link.id = *Uuid::parse(text);
    }
}

std::set<std::string> definedNames(const Settings& s) {
    std::set<std::string> names;
    auto add = [&](const auto& list) {
        for (const auto& d : list) names.insert(d.name);
    };
    add(s.midiAliases);
    add(s.dmxAliases);
    add(s.oscDestinations);
    add(s.galaxies.value_or(std::vector<GalaxyDevice>{}));
    add(s.effVideohubs());
    add(s.hyperdecks.value_or(std::vector<HyperDeckDef>{}));
    add(s.cameras.value_or(std::vector<CameraDef>{}));
    add(s.ptzCameras.value_or(std::vector<PTZDef>{}));
    add(s.eosConsoles.value_or(std::vector<EosDef>{}));
    add(s.gpioBoxes.value_or(std::vector<GPIOBoxDef>{}));
    add(s.helos.value_or(std::vector<HeloDef>{}));
    return names;
}

} // namespace

TEST(DocStore, OlderFilesMigrateOnLoadAndSaveToTheirGoldenBytes) {
    struct Case {
        const char* name;  // <name>.parlane loads and saves as <name>.saved.parlane
        bool mscRow;       // what the MSC migration after the load answers
        std::function<void(const ParlaneDocument&)> check;
    };
    const Case cases[] = {
        {"gpio-box-onmonitor", false,
         [](const ParlaneDocument& d) {
             const auto& boxes = *d.settings.gpioBoxes;
             ASSERT_EQ(boxes.size(), 3u);
             for (const auto& b : boxes) EXPECT_FALSE(b.onMonitor) << b.name;
             // inputs 4, relays unset (8): every channel on the strip.
             EXPECT_EQ(boxes[0].inputChannels->size(), 4u);
             EXPECT_EQ(boxes[0].relayChannels->size(), 8u);
             EXPECT_EQ(boxes[0].monitoredCount(), 12);
             EXPECT_EQ(boxes[1].inputName(2), std::optional<std::string>("Clearance"));
             EXPECT_TRUE(boxes[1].relayIsNC(1));
             EXPECT_EQ(boxes[1].monitoredCount(), 4);
             EXPECT_FALSE(boxes[2].inputChannels);
             EXPECT_FALSE(boxes[2].showsOnMonitor());
         }},
        {"camera-patches", false,
         [](const ParlaneDocument& d) {
             EXPECT_FALSE(d.settings.cameraPatches);
             const auto& links = *d.settings.cameraLinks;
             // Patch 1: gain and wb (tint at 601 is off the universe);
             // patch 2: the default layout from 495 up to channel 512.
             ASSERT_EQ(links.size(), 20u);
             EXPECT_EQ(links[0].channel, 101);
             EXPECT_TRUE(links[0].effEnabled());
             EXPECT_EQ(links[1].param, "wb");
             EXPECT_FALSE(links[1].effEnabled());
             EXPECT_EQ(links[2].camera, "Cam 2");
             EXPECT_EQ(links[2].channel, 495);
             EXPECT_EQ(links[19].channel, 512);
             EXPECT_FALSE(links[19].effEnabled());
         }},
        {"camera-patches-links-set", false,
         [](const ParlaneDocument& d) {
             EXPECT_FALSE(d.settings.cameraPatches);
             EXPECT_EQ(d.settings.cameraLinks, std::optional<std::vector<CameraLink>>(std::vector<CameraLink>{}));
         }},
        {"msc-no-default", true,
         [](const ParlaneDocument& d) {
             EXPECT_EQ(d.settings.mscNoDefault, std::optional<bool>(true));
             EXPECT_EQ(d.settings.mscOutDeviceID, std::optional<std::int64_t>(127));
         }},
        {"msc-no-default-device-id", false,
         [](const ParlaneDocument& d) {
             EXPECT_EQ(d.settings.mscNoDefault, std::optional<bool>(true));
             EXPECT_EQ(d.settings.mscOutDeviceID, std::optional<std::int64_t>(5));
         }},
        {"newer-version", false,
         [](const ParlaneDocument& d) {
             EXPECT_EQ(d.version, 7);
             EXPECT_EQ(d.newerVersionWarning("newer-version.parlane"),
                       std::optional<std::string>("newer-version.parlane was written by a newer Parlane (v7); "
                                                  "unknown settings may be lost if you save."));
             EXPECT_EQ(d.settings.oscInPort, 57140);
             ASSERT_EQ(d.entries.size(), 1u);
             EXPECT_EQ(d.entries[0].id.text(), "0F4E2A6C-1B3D-4C5E-8F70-A1B2C3D4E5F6");
         }},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = fixtures / (std::string(c.name) + ".parlane");
        const fs::path golden = fixtures / (std::string(c.name) + ".saved.parlane");
        const std::string sourceBytes = bytesOf(source);

        // As the shell opens a file: load, then the MSC migration.
        ParlaneDocument doc = loadOrFail(source);
        EXPECT_EQ(doc.adoptMSCNoDefault(), c.mscRow);
        c.check(doc);
        numberLinkIds(doc);
        const fs::path saved = dir.path() / (std::string(c.name) + ".parlane");
        ASSERT_FALSE(DocStore::save(doc, saved));
        EXPECT_EQ(bytesOf(saved), bytesOf(golden));
        EXPECT_EQ(bytesOf(source), sourceBytes) << "loading wrote to the file";

        // The saved file holds no legacy form: it loads as saved, the MSC
        // migration has nothing left to do, and it saves to the same bytes.
        ParlaneDocument again = loadOrFail(golden);
        EXPECT_EQ(again, doc);
        EXPECT_FALSE(again.adoptMSCNoDefault());
        ASSERT_FALSE(DocStore::save(again, saved));
        EXPECT_EQ(bytesOf(saved), bytesOf(golden));
    }
}

TEST(DocStore, RealisticShowSavesByteForByteAsItWas) {
    const fs::path source = fixtures / "realistic-show.parlane";
    ParlaneDocument doc = loadOrFail(source);
    EXPECT_FALSE(doc.adoptMSCNoDefault());

    testsupport::TempDir dir;
    ASSERT_FALSE(DocStore::save(doc, dir.path() / "show.parlane"));
    EXPECT_EQ(bytesOf(dir.path() / "show.parlane"), bytesOf(source));

    // What the later end-to-end tests count on finding in it.
    EXPECT_GE(doc.entries.size(), 30u);
    std::set<std::size_t> triggerKinds, actionKinds;
    for (const auto& e : doc.entries) {
        triggerKinds.insert(e.trigger.index());
        for (const auto& a : e.actions) actionKinds.insert(a.index());
        for (const auto& a : e.exitActions) actionKinds.insert(a.index());
    }
    EXPECT_EQ(triggerKinds.size(), std::variant_size_v<Trigger::JsonCases>);
    EXPECT_EQ(actionKinds.size(), std::variant_size_v<Action::JsonCases>);
    EXPECT_TRUE(doc.sendsMSC());
    EXPECT_TRUE(doc.disabledGroups);
    ASSERT_TRUE(doc.recall);
    EXPECT_GE(doc.recall->buttons.size(), 6u);
    ASSERT_TRUE(doc.settings.cameraLinks);
    EXPECT_GE(doc.settings.cameraLinks->size(), 3u);
    EXPECT_TRUE(doc.danglingAliasNames(definedNames(doc.settings)).empty());
}

TEST(DocStore, SaveReplacesTheFileInOneStep) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "show.parlane";
    ParlaneDocument first;
    first.entries.emplace_back().name = "First";
    ASSERT_FALSE(DocStore::save(first, file));
    ::chmod(file.c_str(), 0640);
    const std::string firstBytes = bytesOf(file);

    // Someone still holding the old file (a hard link here) keeps reading the
    // whole old file: the new one took its place rather than being written
    // into it.
    const fs::path holder = dir.path() / "holder";
    fs::create_hard_link(file, holder);
    ParlaneDocument second = first;
    second.entries[0].name = "Second";
    second.entries.emplace_back().name = "Third";
    ASSERT_FALSE(DocStore::save(second, file));

    EXPECT_EQ(bytesOf(holder), firstBytes);
    EXPECT_EQ(loadOrFail(file), second);
    EXPECT_EQ(bytesOf(file), DocStore::encode(second).text);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"holder", "show.parlane"}));
}

TEST(DocStore, FailedWriteLeavesTheOldFileAndSaysWhy) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "show.parlane";
    ParlaneDocument old;
    old.entries.emplace_back().name = "Keep me";
    ASSERT_FALSE(DocStore::save(old, file));
    const std::string oldBytes = bytesOf(file);

    ParlaneDocument bigger = old;
    for (int i = 0; i < 200; ++i) bigger.entries.emplace_back().name = "Cue " + std::to_string(i);

    // A full disk, for root too: no file of this process may grow past a
    // few hundred bytes, so the new content cannot be written.
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 512;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        auto failed = DocStore::save(bigger, file);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->kind, DocStore::Error::Kind::write);
        EXPECT_NE(failed->description.find("File too large"), std::string::npos) << failed->description;
    }
    EXPECT_EQ(bytesOf(file), oldBytes);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"show.parlane"}) << "a temporary file was left behind";

    // A folder where the file should be: it cannot be replaced, and stays.
    const fs::path inTheWay = dir.path() / "taken.parlane";
    fs::create_directories(inTheWay / "inside");
    auto refused = DocStore::save(old, inTheWay);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, DocStore::Error::Kind::write);
    EXPECT_TRUE(fs::is_directory(inTheWay / "inside"));

    // A file where its folder should be.
    auto noFolder = DocStore::save(old, file / "show.parlane");
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->kind, DocStore::Error::Kind::write);
    EXPECT_FALSE(noFolder->description.empty());

    // A folder that is gone (an unplugged share) is not made again.
    auto gone = DocStore::save(old, dir.path() / "share" / "show.parlane");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind, DocStore::Error::Kind::write);
    EXPECT_NE(gone->description.find("No such file or directory"), std::string::npos) << gone->description;
    EXPECT_FALSE(fs::exists(dir.path() / "share"));

    EXPECT_EQ(bytesOf(file), oldBytes);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"show.parlane", "taken.parlane"}));
}

TEST(DocStore, NumbersJSONCannotHoldAreRefusedAndTheFileStays) {
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "show.parlane";
    ASSERT_FALSE(DocStore::save(ParlaneDocument{}, file));
    const std::string oldBytes = bytesOf(file);

    struct Case {
        const char* path;
        std::function<void(ParlaneDocument&)> spoil;
    };
    const Case cases[] = {
        {"settings.dmxLossSeconds", [](ParlaneDocument& d) { d.settings.dmxLossSeconds = std::nan(""); }},
        {"settings.cameraLinks[0].hi",
         [](ParlaneDocument& d) {
             CameraLink link;
             link.hi = std::numeric_limits<double>::infinity();
             d.settings.cameraLinks = std::vector<CameraLink>{link};
         }},
        {"entries[0].actions[0].oscSend.args[0].float._0",
         [](ParlaneDocument& d) {
             d.entries.emplace_back().actions = {action::OscSend{
                 .dest = "QLab", .address = "/x", .args = {OSCArg(-std::numeric_limits<float>::infinity())}}};
         }},
    };
    for (const auto& c : cases) {
        ParlaneDocument doc;
        c.spoil(doc);
        auto failed = DocStore::save(doc, file);
        ASSERT_TRUE(failed) << c.path;
        EXPECT_EQ(failed->kind, DocStore::Error::Kind::encode) << c.path;
        EXPECT_NE(failed->description.find(c.path), std::string::npos) << failed->description;
        EXPECT_EQ(bytesOf(file), oldBytes) << c.path;
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"show.parlane"});
}

TEST(DocStore, LoadFailuresSayWhatWentWrong) {
    testsupport::TempDir dir;
    using Kind = DocStore::Error::Kind;

    auto missing = DocStore::load(dir.path() / "gone.parlane");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error.kind, Kind::read);
    EXPECT_TRUE(missing.error.missing());
    EXPECT_EQ(missing.error.description, "No such file or directory");
    EXPECT_TRUE(DocStore::load(dir.path() / "no-folder" / "gone.parlane").error.missing());

    fs::create_directory(dir.path() / "folder.parlane");
    auto folder = DocStore::load(dir.path() / "folder.parlane");
    EXPECT_EQ(folder.error.kind, Kind::read);
    EXPECT_FALSE(folder.error.missing());
    EXPECT_FALSE(folder.error.description.empty());

    // A named pipe is refused at once instead of waiting for a writer.
    const fs::path pipe = dir.path() / "pipe.parlane";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto fromPipe = DocStore::load(pipe);
    EXPECT_EQ(fromPipe.error.kind, Kind::read);
    EXPECT_FALSE(fromPipe.error.missing());

    struct Case {
        const char* bytes;
        const char* inDescription;
    };
    const Case decodeCases[] = {
        {"", "parse error"},
        {"{\"version\": 1,}", "parse error"},
        {"{} {}", "parse error"},
        {"[{\"version\": 1}]", "object"},
        {"{\"entries\": [{\"trigger\": {\"manual\": {}, \"mscExact\": {}}}]}",
         "entries[0].trigger: Invalid number of keys found, expected one."},
        {"{\"settings\": {\"oscInPort\": 70000}}", "settings.oscInPort"},
        // A number too large for any type is refused by the parser itself,
        // and still named by its key path.
        {"{\"settings\": {\"mscOutDeviceID\": 1e400}}", "settings.mscOutDeviceID: "},
        {"{\"entries\": [{}, {\"actions\": [{\"wait\": {\"ms\": -1e999}}]}]}", "entries[1].actions[0].wait.ms: "},
    };
    const fs::path file = dir.path() / "show.parlane";
    for (const auto& c : decodeCases) {
        writeBytes(file, c.bytes);
        auto r = DocStore::load(file);
        ASSERT_FALSE(r.ok()) << c.bytes;
        EXPECT_EQ(r.error.kind, Kind::decode) << c.bytes;
        EXPECT_NE(r.error.description.find(c.inDescription), std::string::npos) << r.error.description;
        EXPECT_EQ(bytesOf(file), c.bytes) << "a failed load wrote the file";
    }

    // A byte-order mark and a final line feed, as editors leave them, are fine.
    writeBytes(file, "\xEF\xBB\xBF{\"version\": 1}\n");
    EXPECT_TRUE(DocStore::load(file).ok());
}

TEST(DocStore, LastDocumentPathIsAPlainPathInTheUserDefaults) {
    testsupport::TempHome home;
    platform::UserDefaults store(home.configDir() / "Parlane" / "defaults.json");
    const std::string key(DocStore::lastPathKey);
    EXPECT_EQ(key, "Parlane.lastDocumentPath");

    EXPECT_FALSE(DocStore::lastURL(store));
    const fs::path show = home.path() / "Shows" / "Matinee.parlane";  // need not exist
    DocStore::setLastURL(show, store);
    EXPECT_EQ(DocStore::lastURL(store), std::optional<fs::path>(show));
    EXPECT_EQ(store.value(key), std::optional<nlohmann::json>(show.string()));

    // As stored on disk, for the next launch.
    platform::UserDefaults nextLaunch(store.path());
    EXPECT_EQ(DocStore::lastURL(nextLaunch), std::optional<fs::path>(show));

    // A relative path is kept as the absolute path it names now.
    DocStore::setLastURL(fs::path("Shows/../Evening.parlane"), store);
    EXPECT_EQ(DocStore::lastURL(store), std::optional<fs::path>(fs::current_path() / "Evening.parlane"));

    DocStore::setLastURL(std::nullopt, store);
    EXPECT_FALSE(DocStore::lastURL(store));
    EXPECT_FALSE(store.value(key));

    // Something that is not a path is no path.
    store.setValue(key, 42);
    EXPECT_FALSE(DocStore::lastURL(store));
    store.setValue(key, "");
    EXPECT_FALSE(DocStore::lastURL(store));

    // Without a store given, the user's own defaults (here the temporary
    // home's).
    DocStore::setLastURL(show);
    EXPECT_EQ(DocStore::lastURL(), std::optional<fs::path>(show));
    EXPECT_EQ(platform::UserDefaults::standard().path(), home.configDir() / "Parlane" / "defaults.json");
}

TEST(DocStore, ARefusedDocumentsReasonStaysShortHoweverDeepOrLongItsKeyPath) {
    // Valid UTF-8 throughout: a cut never falls inside a character.
    const auto wholeCharacters = [](const std::string& s) {
        for (std::size_t i = 0; i < s.size();) {
            const auto b = static_cast<unsigned char>(s[i]);
            const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
            if (n == 0 || i + n > s.size()) return false;
            for (std::size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
            i += n;
        }
        return true;
    };
    std::string longKey = "a";
    for (int i = 0; i < 50'000; ++i) longKey += "\u00E9";
    struct Case {
        const char* what;
        std::string bytes;
        std::string pathStart;
    };
    const Case cases[] = {
        {"100,000 lists deep", std::string(100'000, '[') + "x", "[0][0][0]"},
        {"a 100 KB key", "{\"" + longKey + "\": [1, x]}", "a\u00E9\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = DocStore::decode(c.bytes);
        ASSERT_FALSE(r.ok());
        const std::string& d = r.error.description;
        EXPECT_LE(d.size(), jsonio::ReadError::pathShown + 2 + jsonio::ReadError::messageShown);
        EXPECT_TRUE(d.starts_with(c.pathStart)) << d.substr(0, 200);
        EXPECT_NE(d.find("\u2026"), std::string::npos);
        // The reason itself is whole, after the path.
        EXPECT_NE(d.find(": syntax error while parsing value - invalid literal"), std::string::npos) << d;
        EXPECT_TRUE(wholeCharacters(d));
    }
}
