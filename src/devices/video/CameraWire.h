#pragma once
// The camera REST interface as the camera client speaks it, apart from the
// requests themselves: the answers it reads (the product, the camera
// identity, the seeding read of a setting group) and the body it writes for
// a setting group. Pure: the client makes the requests and hands what came
// back to these.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace CameraWire {

// Every path of the interface lives under this one.
inline constexpr std::string_view apiPath = "/control/api/v1/";

// The values of one setting group by key ("red", "gain" ...).
using Values = std::map<std::string, double, std::less<>>;

struct Product {
    std::string model;
    std::string firmware;
    bool operator==(const Product&) const = default;
};

// An answer counts only when its status is 200-299 and its body is one JSON
// object: an HTML page at 200 is no answer.
bool isObject(int status, std::string_view body);
// The model and firmware of a product answer; nothing when it is no answer.
std::optional<Product> product(int status, std::string_view body);
// What the read of a setting group says of the keys the program knows for
// it: every such key whose value is a JSON number. Nothing when it is no
// answer (an object without any of them is an answer with no values).
std::optional<Values> seed(std::string_view endpoint, int status, std::string_view body);

// The compact JSON object written to a setting group: one member per key of
// the group, its value the pending one, else the known one, else the
// setting's neutral value; clamped into the setting's range (a value that is
// not finite becomes the neutral one), and a whole-number setting rounded
// (halves away from zero) and written as an integer. Nothing for a group the
// program does not know.
std::optional<std::string> body(std::string_view endpoint, const Values& pending, const Values& known);

}  // namespace CameraWire
