// The HELO's answers as the client judges them: parameter reads, sign-ins,
// session cookies, the URL made from the typed host, and the sign-in body.
#include "devices/show/HELOAnswer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Letter case counts when this is compared with the name in a reply: a body naming
// eParamID_replicatorRecordState is refused below.
const std::string heloRecordParam = "eParamID_ReplicatorRecordState";
// The parameter is spelled out here and again in heloValueBody, so a change to heloRecordParam has
// to be made in all three places.
const std::string heloNoValue = "answered eParamID_ReplicatorRecordState with no value — not as a HELO";
const std::string heloNotAs = "does not answer as a HELO";

// The value is pasted in as raw JSON, so the caller picks its type: 2 makes a number, while "2"
// with its quotes makes a string.
std::string heloValueBody(const std::string& value) {
    return R"({"name":"eParamID_ReplicatorRecordState","value":)" + value + R"(,"value_name":"eRRSRecording"})";
}

// The parameter asked for is fixed, so a case varies only the status and the body.
HELO::Answer heloRead(int status, const std::string& body) { return HELO::read(status, body, heloRecordParam); }

}  // namespace

TEST(HELORead, ValidAnswersGiveTheReply) {
    struct Case {
        std::string body;
        HELO::Reply reply;
    };
    // In the raw strings \t stays a backslash and a t, so it reaches the reader as a JSON escape
    // and becomes a tab only once the body is parsed.
    const std::vector<Case> cases = {
        {heloValueBody(R"("2")"), {heloRecordParam, 2, "eRRSRecording"}},
        {heloValueBody("2"), {heloRecordParam, 2, "eRRSRecording"}},
        {heloValueBody(R"(" \t7 \t")"), {heloRecordParam, 7, "eRRSRecording"}},
        {heloValueBody(R"("+7")"), {heloRecordParam, 7, "eRRSRecording"}},
        {heloValueBody(R"("-7")"), {heloRecordParam, -7, "eRRSRecording"}},
        {heloValueBody("2.9"), {heloRecordParam, 2, "eRRSRecording"}},
        {heloValueBody("-2.9"), {heloRecordParam, -2, "eRRSRecording"}},
        {heloValueBody(R"("9223372036854775807")"), {heloRecordParam, INT64_MAX, "eRRSRecording"}},
        {heloValueBody(R"("-9223372036854775808")"), {heloRecordParam, INT64_MIN, "eRRSRecording"}},
        {heloValueBody("9223372036854775807"), {heloRecordParam, INT64_MAX, "eRRSRecording"}},
        {heloValueBody("-9223372036854775808"), {heloRecordParam, INT64_MIN, "eRRSRecording"}},
        {heloValueBody("-9.2e18"), {heloRecordParam, -9200000000000000000, "eRRSRecording"}},
        {R"({"name":"eParamID_ReplicatorRecordState","value":1,"value_name":3,"other":[1]})", {heloRecordParam, 1, ""}},
        {R"({"name":"eParamID_ReplicatorRecordState","value":1})", {heloRecordParam, 1, ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(heloRead(200, c.body), HELO::Answer(c.reply)) << c.body;
    // 299 is the last status taken as success; 199 and 300, its neighbours outside the range, are
    // refused in the next test.
    EXPECT_EQ(heloRead(299, heloValueBody("1")), HELO::Answer(HELO::Reply{heloRecordParam, 1, "eRRSRecording"}));
}

// The status is judged first, then whether the body is an object with a text name, then whether
// that name is the one asked for. Each fault carries two texts, a full sentence and a short form,
// and both are compared.
TEST(HELORead, EachFaultGivesItsSentenceInOrder) {
    const std::string good = heloValueBody("2");
    const std::string noParameter = "answered, but not as a HELO (no parameter in its reply)";
    struct Case {
        int status;
        std::string body;
        HELO::NotHELO why;
    };
    // A foreign name is cut to 60 characters in the sentence, so a device cannot fill the log with
    // it: these 100 letters come out as 60.
    const std::string hundred(100, 'x');
    // 204 counts as a success status, so it is the empty body that fails there. A good reply
    // inside an array fails too, and a name of 5 counts as no name, not as a different one.
    const std::vector<Case> cases = {
        // 404 is judged before any body, even a good one.
        {404, good,
         {"answered 404 — either this is not a HELO, or its User Authentication is on and no password is saved for it "
          "on this computer (Password… under the HELO table)",
          "404 — not a HELO, or needs a password"}},
        {500, good, {"answered HTTP 500, not as a HELO", heloNotAs}},
        {199, good, {"answered HTTP 199, not as a HELO", heloNotAs}},
        {300, good, {"answered HTTP 300, not as a HELO", heloNotAs}},
        {204, "", {noParameter, heloNotAs}},
        {200, "not json", {noParameter, heloNotAs}},
        {200, "[" + good + "]", {noParameter, heloNotAs}},
        {200, "{}", {noParameter, heloNotAs}},
        {200, R"({"value":2})", {noParameter, heloNotAs}},
        {200, R"({"name":5,"value":2})", {noParameter, heloNotAs}},
        {200, R"({"name":"eParamID_replicatorRecordState","value":2})",
         {"answered about eParamID_replicatorRecordState, not eParamID_ReplicatorRecordState — not as a HELO",
          heloNotAs}},
        {200, R"({"name":")" + hundred + R"(","value":2})",
         {"answered about " + std::string(60, 'x') + ", not eParamID_ReplicatorRecordState — not as a HELO",
          heloNotAs}},
        // A cut counts characters: 59 letters and an "é" are 60, never a
        // split "é".
        {200, R"({"name":")" + std::string(59, 'x') + "\xC3\xA9\xC3\xA9" + R"(","value":2})",
         {"answered about " + std::string(59, 'x') + "\xC3\xA9, not eParamID_ReplicatorRecordState — not as a HELO",
          heloNotAs}},
    };
    for (const auto& c : cases) EXPECT_EQ(heloRead(c.status, c.body), HELO::Answer(c.why)) << c.status << " " << c.body;
}

// The name is right in each body, so only the value can be at fault. Form matters: "2.9" as text
// has no value, though the number 2.9 is read as 2. Just past the range, 9223372036854775808 must
// be refused and not wrapped or clamped.
TEST(HELORead, ValuesThatAreNoIntegerGiveNoValue) {
    // Numbers outside the signed 64-bit range and non-integers in text have
    // no value; true is never taken for a number.
    for (const std::string v :
         {"true", "false", "null", "[2]", R"({"v":2})", R"("")", R"("  ")", R"("2a")", R"("2.9")", R"("+-2")",
          R"("--2")", R"("+")", R"("0x10")", R"("9223372036854775808")", R"("-9223372036854775809")", "1e300",
          "-1e300", "-1e19", "9223372036854775808", "18446744073709551615", "9.3e18"})
        EXPECT_EQ(heloRead(200, heloValueBody(v)), HELO::Answer(HELO::NotHELO{heloNoValue, heloNotAs})) << v;
    // A missing value is judged the same as null.
    EXPECT_EQ(heloRead(200, R"({"name":"eParamID_ReplicatorRecordState"})"),
              HELO::Answer(HELO::NotHELO{heloNoValue, heloNotAs}));
}

// Each refused case spoils one thing and keeps the others good, so its refusal can have no other
// cause.
TEST(HELOLogin, SignInAnswersInOrder) {
    const std::string ok = R"({"login":"success"})";
    const std::string cookie = "session=abc; Path=/; HttpOnly";
    // setCookie is a view, so the text it points at must outlive the table; nullopt stands for an
    // answer without that header.
    struct Case {
        int status;
        std::optional<std::string_view> setCookie;
        std::string body;
        HELO::Login login;
    };
    // Given when the body has no text under "login". Any text other than the exact "success" means
    // a refused password instead, even "Success".
    const HELO::Refused notSignIn{"did not answer the sign-in as a HELO does", "does not sign in as a HELO"};
    const HELO::Refused noSession{"took the password and gave no session to carry", "sign-in gave no session"};
    const std::vector<Case> cases = {
        {200, cookie, ok, HELO::SignedIn{"session=abc"}},
        {404, cookie, ok, HELO::Refused{"has nowhere to sign in (HTTP 404) — not a HELO", "404 — not a HELO"}},
        {302, cookie, ok, HELO::Refused{"answered the sign-in with HTTP 302", "sign-in refused"}},
        {200, cookie, "", notSignIn},
        {200, cookie, "[]", notSignIn},
        {200, cookie, R"({"login":true})", notSignIn},
        {200, cookie, R"({"Login":"success"})", notSignIn},
        {200, cookie, R"({"login":"Success"})",
         HELO::Refused{"did not take the password saved for it on this computer", "password refused"}},
        {200, std::nullopt, ok, noSession},
        {200, "sessionid=1", ok, noSession},
    };
    for (const auto& c : cases) EXPECT_EQ(HELO::readLogin(c.status, c.setCookie, c.body), c.login) << c.body;
}

// The header is split at semicolons and commas, blanks and tabs around a piece are dropped, and
// empty pieces are skipped. The name must be exactly "session", while the value may itself hold
// equals signs, as in x+y/z==.
TEST(HELOLogin, SessionCookieFromItsPieces) {
    // 512 characters is the longest value taken; one more gives no cookie at all, never a
    // shortened one, which would be a different session.
    const std::string v512(512, 'a');
    struct Case {
        std::string header;
        std::optional<std::string> cookie;
    };
    const std::vector<Case> cases = {
        {"session=abc; Path=/; HttpOnly", "session=abc"},
        {"theme=dark, session=x+y/z==", "session=x+y/z=="},
        {";;, ,\tsession=ok\t;", "session=ok"},
        {"session=-._~+/=%!*Az09", "session=-._~+/=%!*Az09"},
        // The first session piece decides, even when it is bad.
        {"session=ok; session=2", "session=ok"},
        {"session=a b; session=ok", std::nullopt},
        {"session=; session=ok", std::nullopt},
        {"session=", std::nullopt},
        {"session=a b", std::nullopt},
        {"session=a\"b", std::nullopt},
        {"session=caf\xC3\xA9", std::nullopt},
        {"sessionid=1", std::nullopt},
        {"Session=1", std::nullopt},
        {"", std::nullopt},
        {"session=" + v512, "session=" + v512},
        {"session=" + v512 + "a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HELO::sessionCookie(c.header), c.cookie) << c.header;
}

TEST(HELOLogin, BodyEncodesAllButTheUnreservedCharacters) {
    // Encoding goes byte by byte, so the two bytes of "é" become %C3%A9. A blank becomes %20 and a
    // plus %2B, since form decoding reads a bare plus as a blank.
    EXPECT_EQ(HELO::loginBody("a b+c&d=e\xC3\xA9"), "password_provided=a%20b%2Bc%26d%3De%C3%A9");
    EXPECT_EQ(HELO::loginBody("AZaz09-._~"), "password_provided=AZaz09-._~");
    EXPECT_EQ(HELO::loginBody("/%?\x7F"), "password_provided=%2F%25%3F%7F");
    // An empty password still sends its key.
    EXPECT_EQ(HELO::loginBody(""), "password_provided=");
}

// Blanks and tabs around the host are trimmed, but a line break is refused even at the end. A port
// must be a number in range, so 99999 fails, and an IPv6 address needs both its brackets.
TEST(HELOURL, HostTextsAndTheirURLs) {
    const std::string path = "/config?action=get&paramid=eParamID_ReplicatorRecordState";
    struct Case {
        std::string host;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {"127.0.0.8", "http://127.0.0.8" + path},
        {" \t127.0.0.8\t ", "http://127.0.0.8" + path},
        {"127.0.0.8:8080", "http://127.0.0.8:8080" + path},
        {"[fe80::1]", "http://[fe80::1]" + path},
        {"[fe80::1]:8080", "http://[fe80::1]:8080" + path},
        {"helo-1.local", "http://helo-1.local" + path},
        {"helo_1", std::nullopt},
        {"http://127.0.0.8", std::nullopt},
        {"127.0.0.8\n", std::nullopt},
        {"127.0.0.8\r", std::nullopt},
        {"127.0.0 .8", std::nullopt},
        {"127.0.0.8%20", std::nullopt},
        {"h\xC3\xA9lo", std::nullopt},
        {":80", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"127.0.0.8:http", std::nullopt},
        {"127.0.0.8:99999", std::nullopt},
        {"[fe80::1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HELO::url(c.host, path), c.url) << c.host;
}

TEST(HELOURL, Paths) {
    EXPECT_EQ(HELO::getPath(HELO::streamStateParam), "/config?action=get&paramid=eParamID_ReplicatorStreamState");
    // Both engines share one command parameter, so the value alone tells them apart: a wrong
    // pairing here would start or stop the wrong thing.
    const std::vector<std::pair<HELO::Command, std::string>> cases = {
        {HELO::Command::record, "1"},
        {HELO::Command::stopRecording, "2"},
        {HELO::Command::stream, "3"},
        {HELO::Command::stopStreaming, "4"},
    };
    for (const auto& [command, value] : cases)
        EXPECT_EQ(HELO::setPath(command), "/config?action=set&paramid=eParamID_ReplicatorCommand&value=" + value);
}
