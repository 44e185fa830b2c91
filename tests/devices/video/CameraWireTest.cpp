// What the camera client reads from a camera's answers and writes to it,
// without a network: the identity readers, the base address made from the
// host text, the seeding reader and the body of a setting group.
#include "devices/video/CameraClient.h"
#include "devices/video/CameraIdentity.h"
#include "devices/video/CameraWire.h"
#include "model/CameraParams.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// Turns a written body into JSON so that rows compare by value, whatever the key order or spacing.
// An absent body becomes JSON null, which equals none of the expected objects, and malformed text
// makes parse throw, which fails the test.
nlohmann::json cameraWireBody(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return nlohmann::json::parse(*text);
}

}  // namespace

TEST(CameraIdentity, ModelAndFirmwareFromTheFirstKeyWithText) {
    struct Case {
        const char* product;
        const char* model;
        const char* firmware;
    };
    // Text has to be a non-empty string to count: numbers, null, arrays and "" are passed over and
    // the search goes on. Model and firmware are searched separately, so one can be found while
    // the other falls back to its default. In the third row name wins over model and firmware over
    // version, giving "Studio" and "8.0", whatever order the keys are written in.
    const Case cases[] = {
        {R"({"deviceName":"URSA Broadcast G2","softwareVersion":"8.6"})", "URSA Broadcast G2", "8.6"},
        {R"({"productName":"","name":"Studio Camera"})", "Studio Camera", "?"},
        {R"({"model":"Pocket 6K","name":"Studio","version":"7.9","firmware":"8.0"})", "Studio", "8.0"},
        {R"({"deviceName":42,"productName":null,"model":"Pocket"})", "Pocket", "?"},
        {R"({"softwareVersion":8.6,"version":["8"],"firmware":""})", "Blackmagic device", "?"},
        {R"({})", "Blackmagic device", "?"},
        {R"([])", "Blackmagic device", "?"},
    };
    for (const auto& c : cases) {
        const auto product = nlohmann::json::parse(c.product);
        EXPECT_EQ(CameraIdentity::model(product), c.model) << c.product;
        EXPECT_EQ(CameraIdentity::firmware(product), c.firmware) << c.product;
    }
}

TEST(CameraWire, OnlyAJsonObjectAtASuccessIsAnAnswer) {
    struct Case {
        int status;
        const char* body;
        bool answer;
    };
    // Both conditions have to hold: a status such as 200 or 204, and a body that parses whole as
    // an object. A valid object at 302, 404 or 0 is refused, and so are an array, a bare string
    // and a cut-off object at 200.
    const Case cases[] = {
        {200, R"({"deviceName":"Cam"})", true},
        {204, "{}", true},
        {200, "<!DOCTYPE html><html></html>", false},
        {200, "", false},
        {200, R"({"deviceName":"Ca)", false},
        {200, "[1,2]", false},
        {200, "\"text\"", false},
        {404, R"({"deviceName":"Cam"})", false},
        {302, "{}", false},
        {0, "{}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraWire::isObject(c.status, c.body), c.answer) << c.status << " " << c.body;
        // product() has to accept exactly the answers isObject() accepts, so both run over the
        // same rows.
        EXPECT_EQ(CameraWire::product(c.status, c.body).has_value(), c.answer) << c.body;
    }
    // An answer that names no firmware still yields a product, with "?" in its place. The extra
    // parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(CameraWire::product(200, R"({"productName":"Studio Camera 4K"})"),
              (CameraWire::Product{"Studio Camera 4K", "?"}));
}

TEST(CameraWire, BaseAddressesFromHostTexts) {
    struct Case {
        std::string host;
        std::optional<std::string> base;
    };
    // A name or IPv4 address without a port gets :80 written out, while a bracketed IPv6 address
    // without one is left as it stands. A port has to be a number and may appear only once.
    const std::vector<Case> cases = {
        {"127.0.0.7", "http://127.0.0.7:80/control/api/v1/"},
        {"127.0.0.7:8080", "http://127.0.0.7:8080/control/api/v1/"},
        {"studio-cam.local", "http://studio-cam.local:80/control/api/v1/"},
        {"[fe80::1]", "http://[fe80::1]/control/api/v1/"},
        {"[fe80::1]:8080", "http://[fe80::1]:8080/control/api/v1/"},
        // Texts that would send the requests somewhere else, or nowhere.
        {"a/b", std::nullopt},
        {"x@y", std::nullopt},
        {"127.0.0.7/other?", std::nullopt},
        {"127.0.0.7#", std::nullopt},
        {"http://127.0.0.7", std::nullopt},
        {"127.0.0.7:80:80", std::nullopt},
        {"127.0.0.7:http", std::nullopt},
        {":80", std::nullopt},
        {"", std::nullopt},
        {"cam\nera", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CameraClient::baseFor(c.host), c.base) << c.host;
}

TEST(CameraWire, TheSeedingReadKeepsTheNumbersOfTheGroupsKeys) {
    using V = CameraWire::Values;
    // Read values are kept as they come, with no filling in: a key missing from the answer is
    // missing from the result too.
    EXPECT_EQ(CameraWire::seed("colorCorrection/lift", 200, R"({"red":0.1,"green":0.2,"blue":0.3,"luma":0.4})"),
              (V{{"red", 0.1}, {"green", 0.2}, {"blue", 0.3}, {"luma", 0.4}}));
    // Keys of other types, and keys the group does not have, are passed over.
    EXPECT_EQ(CameraWire::seed("colorCorrection/lift", 200, R"({"red":"0.1","green":null,"blue":-1,"hue":0.5})"),
              (V{{"blue", -1}}));
    EXPECT_EQ(CameraWire::seed("video/gain", 200, R"({"gain":18})"), (V{{"gain", 18}}));
    EXPECT_EQ(CameraWire::seed("video/gain", 200, R"({})"), V{});
    // An unusable answer gives nullopt, whereas a proper object without a wanted key, or an
    // endpoint that is not known, gives an empty set. Callers can thus tell a failed read from one
    // that held nothing.
    EXPECT_EQ(CameraWire::seed("video/gain", 200, "<html>18</html>"), std::nullopt);
    EXPECT_EQ(CameraWire::seed("video/gain", 500, R"({"gain":18})"), std::nullopt);
    EXPECT_EQ(CameraWire::seed("video/unknown", 200, R"({"gain":18})"), V{});
}

TEST(CameraWire, AWriteCarriesEveryKeyOfItsGroupClampedAndRounded) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* endpoint;
        CameraWire::Values pending;
        CameraWire::Values known;
        const char* written;
    };
    // Each key takes its pending value first, then the known one, then its neutral. Gain is held
    // to -12..36, so 40 becomes 36, and halves round away from zero, so 2.5 becomes 3 and -2.5
    // becomes -3. A pending value that is not finite becomes the neutral, not a limit and not the
    // known value: lift's luma is written as 0.0 although 0.4 was read.
    const std::vector<Case> cases = {
        {"video/gain", {{"gain", 40}}, {}, R"({"gain":36})"},
        {"video/gain", {{"gain", 2.5}}, {}, R"({"gain":3})"},
        {"video/gain", {{"gain", -2.5}}, {}, R"({"gain":-3})"},
        {"video/gain", {{"gain", -40}}, {}, R"({"gain":-12})"},
        {"video/gain", {{"gain", inf}}, {}, R"({"gain":0})"},
        {"video/gain", {{"gain", -inf}}, {}, R"({"gain":0})"},
        {"video/gain", {{"gain", nan}}, {}, R"({"gain":0})"},
        {"video/whiteBalance", {{"whiteBalance", 5600.4}}, {}, R"({"whiteBalance":5600})"},
        // The keys not set keep what was read, else their neutral values.
        {"colorCorrection/lift",
         {{"red", 0.5}},
         {{"red", 0.1}, {"green", 0.2}, {"blue", 0.3}, {"luma", 0.4}},
         R"({"red":0.5,"green":0.2,"blue":0.3,"luma":0.4})"},
        {"colorCorrection/gain", {{"blue", 20}}, {}, R"({"red":1.0,"green":1.0,"blue":16.0,"luma":1.0})"},
        {"colorCorrection/lift", {{"luma", nan}}, {{"luma", 0.4}}, R"({"red":0.0,"green":0.0,"blue":0.0,"luma":0.0})"},
        {"colorCorrection/contrast", {}, {{"adjust", 1.5}}, R"({"pivot":0.5,"adjust":1.5})"},
    };
    for (const auto& c : cases) {
        const auto written = CameraWire::body(c.endpoint, c.pending, c.known);
        // Has to be an ASSERT, as the lines below dereference the optional.
        ASSERT_TRUE(written.has_value()) << c.endpoint;
        // This comparison treats 3 and 3.0 as equal, so it cannot show a whole number written as a
        // float; the search for a point in the text does that.
        EXPECT_EQ(cameraWireBody(written), nlohmann::json::parse(c.written)) << *written;
        // Integers stay integers on the wire.
        if (std::string(c.endpoint).rfind("video/", 0) == 0) EXPECT_EQ(written->find('.'), std::string::npos);
    }
    EXPECT_EQ(CameraWire::body("video/unknown", {{"gain", 1}}, {}), std::nullopt);
}
