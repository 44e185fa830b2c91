/*
 * Takes a login item through its life in a home of the test's own: registering writes a desktop
 * entry, status is worked out from that entry and from the program on disk, and unregistering
 * brings it back to not registered. The home is made before the item, since the entry is expected
 * under that home's configuration directory. Quoting of the program path is also checked apart, on
 * plain strings.
 */
#include "platform/LoginItem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using platform::LoginItem;

TEST(LoginItem, AutostartEntryFollowsRegistration) {
    testsupport::TempHome home;
    auto program = home.path() / "odd $dir \"x\"" / "parlane";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);

    LoginItem item(program);
    EXPECT_EQ(LoginItem::entryPath(), home.configDir() / "autostart" / "parlane.desktop");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    ASSERT_EQ(item.registerItem(), "");
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    // The program's path survives the entry's quoting.
    std::ifstream in(LoginItem::entryPath());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Exec=\"" ), std::string::npos);
    // Two layers of escaping: Exec quoting turns $dir into \$dir, then the entry file's own string
    // rule doubles the backslash, so the file holds \\$dir.
    EXPECT_NE(text.find("\\\\$dir"), std::string::npos) << text;

    // Only the program goes; the entry stays, which is why the answer is notFound and not
    // notRegistered.
    fs::remove(program);
    EXPECT_EQ(item.status(), LoginItem::Status::notFound);

    ASSERT_EQ(item.unregisterItem(), "");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.unregisterItem(), "");  // nothing to remove is fine
}

TEST(LoginItem, ExecQuoting) {
    EXPECT_EQ(platform::desktopExecQuote("/usr/bin/parlane"), "\"/usr/bin/parlane\"");
    EXPECT_EQ(platform::desktopExecQuote("/a b/`c`$d\\e\"f"), "\"/a b/\\`c\\`\\$d\\\\e\\\"f\"");
}

TEST(LoginItem, AnEntryTheDesktopIsToldToSkipIsOff) {
    testsupport::TempHome home;
    auto program = home.path() / "parlane";
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    LoginItem item(program);
    ASSERT_EQ(item.registerItem(), "");
    std::string text;
    {
        std::ifstream in(LoginItem::entryPath());
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        std::string added;
        LoginItem::Status status;
    };
    const Case cases[] = {
        {"Hidden=true\n", LoginItem::Status::notRegistered},
        {"X-GNOME-Autostart-enabled=false\n", LoginItem::Status::notRegistered},
        {"Hidden=false\n", LoginItem::Status::enabled},
        // Keys of another group are not the entry's.
        {"\n[Desktop Action quit]\nHidden=true\n", LoginItem::Status::enabled},
    };
    for (const auto& c : cases) {
        // Each case starts again from the registered text, so added keys do not pile up, and the
        // temporary stream is closed before status reads the file.
        std::ofstream(LoginItem::entryPath(), std::ios::trunc) << text << c.added;
        EXPECT_EQ(item.status(), c.status) << c.added;
    }
}
