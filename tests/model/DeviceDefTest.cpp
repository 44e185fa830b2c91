// Network device definitions: JSON form of the seven kinds, lenient and
// strict readers, and the suspend and follow flags.
#include "model/DeviceDef.h"
#include "model/GalaxyDevice.h"
#include "model/JsonCodec.h"
#include "model/PTZDef.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {

// These tests decode device definitions from JSON text, compare the fields with expected values,
// and encode them back to compact text that is matched character by character. The two templates
// below do the encoding and the read, write and read again cycle, so a test supplies just the
// input and the expected output. Refused input is judged by the failed result and, for several
// cases, by the key path in the error. The suspend and follow helpers are mostly checked on values
// built directly in C++.
template <class D>
std::string compact(const D& def) {
    auto w = encodeText(def, Style::compact);
    // GoogleTest's fatal ASSERT needs a void function, so a failed encode is recorded here and the
    // text is returned all the same.
    EXPECT_TRUE(w.ok()) << w.error;
    return w.text;
}

// Every kind reads a full object and writes the same keys back.
template <class D>
void expectRoundTrip(const char* text, const char* written) {
    auto r = decodeText<D>(text);
    // Must be fatal, because the next line dereferences the optional value. It leaves just this
    // helper; the calling test goes on with its next device kind.
    ASSERT_TRUE(r.ok()) << text << " " << r.error.description();
    EXPECT_EQ(compact(*r.value), written);
    // Starts from the expected text, so equality shows that dropping unknown keys and reordering
    // the rest changed no compared field.
    auto again = decodeText<D>(written);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again.value, *r.value);
}

} // namespace

TEST(DeviceDef, EveryKindRoundTripsItsFields) {
    const char* full = R"({"name":"Hub","host":"10.0.0.5:9990","mac":"7c:2e:0d:01:02:03",)"
                       R"("followMAC":false,"suspended":true,"extra":1})";
    // The unknown key "extra" is accepted and dropped, and keys come out in alphabetical order
    // whatever the input order.
    const char* written = R"({"followMAC":false,"host":"10.0.0.5:9990","mac":"7c:2e:0d:01:02:03",)"
                          R"("name":"Hub","suspended":true})";
    expectRoundTrip<VideohubDef>(full, written);
    expectRoundTrip<HyperDeckDef>(full, written);
    expectRoundTrip<HeloDef>(full, written);
    expectRoundTrip<EosDef>(full, written);
    expectRoundTrip<CameraDef>(full, written);
    expectRoundTrip<PTZDef>(R"({"name":"Cam","host":"h","panSpeed":3,"tiltSpeed":30,"mac":"m","suspended":false})",
                            R"({"host":"h","mac":"m","name":"Cam","panSpeed":3,"suspended":false,"tiltSpeed":30})");
    expectRoundTrip<GalaxyDevice>(R"({"name":"G","host":"h","port":5000,"followMAC":true})",
                                  R"({"followMAC":true,"host":"h","name":"G","port":5000})");
}

TEST(DeviceDef, LenientKindsReadAnEmptyObjectAsDefaults) {
    auto hubs = decodeText<std::vector<VideohubDef>>("[{}]");
    ASSERT_TRUE(hubs.ok()) << hubs.error.description();
    EXPECT_EQ(hubs.value->at(0), VideohubDef{});
    // Unset optional fields leave no key, while name and host are written even when empty.
    EXPECT_EQ(compact(hubs.value->at(0)), R"({"host":"","name":""})");

    // A null name reads like a missing one. The default speeds are written out as 12, so saving
    // makes them explicit.
    auto ptz = decodeText<PTZDef>(R"({"name":null})");
    ASSERT_TRUE(ptz.ok());
    EXPECT_EQ(ptz.value->panSpeed, 12);
    EXPECT_EQ(ptz.value->tiltSpeed, 12);
    EXPECT_EQ(ptz.value->name, "");
    EXPECT_EQ(compact(*ptz.value), R"({"host":"","name":"","panSpeed":12,"tiltSpeed":12})");
    EXPECT_EQ(*ptz.value, PTZDef{});

    auto galaxy = decodeText<GalaxyDevice>("{}");
    ASSERT_TRUE(galaxy.ok());
    EXPECT_EQ(galaxy.value->port, 25003);
    EXPECT_EQ(compact(*galaxy.value), R"({"host":"","name":"","port":25003})");

    for (auto text : {"{}", R"({"host":"h"})"}) {
        EXPECT_TRUE(decodeText<HyperDeckDef>(text).ok());
        EXPECT_TRUE(decodeText<HeloDef>(text).ok());
        EXPECT_TRUE(decodeText<EosDef>(text).ok());
    }
    // The two flags default in opposite directions: an unset suspended means false, an unset
    // followMAC means true.
    EXPECT_FALSE(isSuspended(EosDef{}));
    EXPECT_TRUE(effFollowMAC(EosDef{}));
}

TEST(DeviceDef, RefusesWhatDoesNotFit) {
    struct Case { const char* text; const char* path; };
    // A camera without name or host, and values of the wrong type or range.
    auto cameras = decodeText<std::vector<CameraDef>>(R"([{"name":"A","host":"h"},{}])");
    ASSERT_FALSE(cameras.ok());
    // The first camera is valid, so the index is 1; of the two missing keys, name is the one
    // reported.
    EXPECT_EQ(cameras.error.path, "[1].name");
    EXPECT_FALSE(decodeText<CameraDef>(R"({"name":"A"})").ok());
    EXPECT_FALSE(decodeText<CameraDef>(R"({"name":"A","host":null})").ok());
    // An empty host passes where null or a missing key does not; the optional mac may be null.
    EXPECT_TRUE(decodeText<CameraDef>(R"({"name":"A","host":"","mac":null})").ok());

    // 70000 lies above the 16-bit port range and -1 below it; a quoted number is not converted.
    const Case galaxy[] = {{R"({"port":70000})", "port"}, {R"({"port":-1})", "port"}, {R"({"port":"25003"})", "port"},
                           {R"({"followMAC":"yes"})", "followMAC"}, {R"({"mac":5})", "mac"}};
    for (const auto& c : galaxy) {
        auto r = decodeText<GalaxyDevice>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
    }
    // A fraction is refused for this integer field rather than rounded.
    auto ptz = decodeText<PTZDef>(R"({"panSpeed":1.5})");
    ASSERT_FALSE(ptz.ok());
    EXPECT_EQ(ptz.error.path, "panSpeed");
}

TEST(DeviceDef, SuspendAndFollowFlags) {
    struct Case { std::optional<bool> flag; bool suspended; bool follows; };
    const Case cases[] = {{std::nullopt, false, true}, {true, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        // Positional initialisation ties this line to the member order of VideohubDef; the
        // designated forms below name their fields.
        VideohubDef hub{"Hub", "10.0.0.5", std::nullopt, c.flag, c.flag};
        EXPECT_EQ(isSuspended(hub), c.suspended);
        EXPECT_EQ(effFollowMAC(hub), c.follows);
        PTZDef ptz{.name = "P", .followMAC = c.flag, .suspended = c.flag};
        EXPECT_EQ(isSuspended(ptz), c.suspended);
        EXPECT_EQ(effFollowMAC(ptz), c.follows);
        GalaxyDevice galaxy{.name = "G", .followMAC = c.flag, .suspended = c.flag};
        EXPECT_EQ(isSuspended(galaxy), c.suspended);
        EXPECT_EQ(effFollowMAC(galaxy), c.follows);
    }
}

static_assert(MACFollowing<VideohubDef> && MACFollowing<HyperDeckDef> && MACFollowing<HeloDef> &&
              MACFollowing<EosDef> && MACFollowing<CameraDef> && MACFollowing<PTZDef> &&
              MACFollowing<GalaxyDevice>);
static_assert(Suspendable<VideohubDef> && Suspendable<CameraDef> && Suspendable<PTZDef> &&
              Suspendable<GalaxyDevice>);
