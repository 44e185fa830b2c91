// What the ZeroTier service's files and reply are read as, before anything
// is asked or shown.
#include "net/ZeroTierFiles.h"
#include "net/ZeroTierReply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Names = std::map<std::string, std::string>;

// networkNames returns a map from portDeviceName to name. A reply it cannot use gives the same
// empty map as an empty list, so a caller cannot tell the two apart from the result.
TEST(ZeroTierReply, NetworkNamesPerInterface) {
    struct Case { const char* what; std::string body; Names want; };
    // Two grades of bad entry: an object with a missing, empty or non-text key is skipped alone,
    // while an entry that is no object discards everything, so the string "zt1" also costs the
    // valid "zt0" its name.
    const Case cases[] = {
        {"two networks, one without a name",
         R"([{"id":"8056c2e21c000001","portDeviceName":"ztabcdef01","name":"Stage"},
             {"id":"8056c2e21c000002","portDeviceName":"ztabcdef02","name":""}])",
         {{"ztabcdef01", "Stage"}}},
        {"a later network on the same interface wins",
         R"([{"portDeviceName":"zt0","name":"Old"},{"portDeviceName":"zt0","name":"New"}])", {{"zt0", "New"}}},
        {"keys missing or not text are skipped",
         R"([{"name":"No device"},{"portDeviceName":"zt1"},{"portDeviceName":7,"name":"Seven"},
             {"portDeviceName":"zt2","name":null},{"portDeviceName":"zt3","name":"Three"}])",
         {{"zt3", "Three"}}},
        {"names are kept as they are", R"([{"portDeviceName":"zt0","name":"Bühne \u2014 \"A\""}])",
         {{"zt0", "Bühne — \"A\""}}},
        {"an empty list", "[]", {}},
        {"an error reply", R"({"error":"unauthorized"})", {}},
        {"one item that is no network spoils the list", R"([{"portDeviceName":"zt0","name":"Stage"},"zt1"])", {}},
        {"not JSON", "<html>401</html>", {}},
        {"cut short", R"([{"portDeviceName":"zt0","name":"Sta)", {}},
        {"no body", "", {}},
        {"invalid UTF-8", "[{\"portDeviceName\":\"zt0\",\"name\":\"\xff\"}]", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ZeroTierReply::networkNames(c.body), c.want) << c.what;
}

// White space at both ends is dropped first; what is left must be ASCII digits only, with a value
// from 1 to 65535. Leading zeros are allowed and do not mean octal.
TEST(ZeroTierFiles, PortIsADecimalNumberAndNothingElse) {
    struct Case { std::string text; std::optional<std::uint16_t> want; };
    // 65536 would wrap to 0 in 16 bits and the long row of nines overflows even 64 bits, so the
    // range has to be judged before the value is narrowed.
    const Case cases[] = {
        {"9993", 9993},
        {"9993\n", 9993},          // as the service writes it
        {" \t9993\r\n", 9993},
        {"1", 1},
        {"65535", 65535},
        {"09993", 9993},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {"+9993", std::nullopt},
        {"0x2709", std::nullopt},
        {"9993 9994", std::nullopt},
        {"1@otherhost", std::nullopt},  // would make "otherhost" the host of the address
        {"1@127.0.0.2:9993", std::nullopt},
        {"9993/other", std::nullopt},
        {"9993#", std::nullopt},
        {"\xd9\xa3", std::nullopt},     // a digit, but not an ASCII one
        {"", std::nullopt},
        {"\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZeroTierFiles::portFrom(c.text), c.want) << "'" << c.text << "'";
}

// Only the ends are trimmed. A space, control character or non-ASCII byte inside refuses the whole
// token instead of being stripped, because a line break within it would start a second header line
// in the request.
TEST(ZeroTierFiles, TokenIsTrimmedAndMayNotBreakTheHeader) {
    struct Case { std::string text; std::optional<std::string> want; };
    // Text that is empty after trimming gives no token at all, not an empty one.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwx\n", "abcdefghijklmnopqrstuvwx"},
        {"  tok3n-._~!\r\n", "tok3n-._~!"},
        {"tok en", std::nullopt},
        {"token\r\nHost: elsewhere", std::nullopt},
        {"tok\x7f", std::nullopt},
        {"tök", std::nullopt},
        {"", std::nullopt},
        {" \n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZeroTierFiles::tokenFrom(c.text), c.want) << "'" << c.text << "'";
}
