// The seeding read of a setting group with any status and body: values come
// only from a success, only for the group's own keys, and every one is a
// finite number; the write built over them is one JSON object holding every
// key of the group, each inside its setting's range.
#include "devices/video/CameraWire.h"
#include "model/CameraParams.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const std::vector<std::string>& cameraSeedEndpoints() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const auto& p : CameraParams::all())
            if (std::find(out.begin(), out.end(), p.endpoint) == out.end()) out.push_back(p.endpoint);
        out.push_back("video/unknown");
        return out;
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const auto& endpoints = cameraSeedEndpoints();
    const std::string& endpoint = endpoints[data[0] % endpoints.size()];
    const int status = 100 + (data[1] | (data[2] << 8)) % 500;
    const std::string_view body(reinterpret_cast<const char*>(data + 3), size - 3);
    const auto values = CameraWire::seed(endpoint, status, body);
    if (!values) return 0;
    check(status >= 200 && status <= 299);
    const auto params = CameraParams::fields(endpoint);
    for (const auto& entry : *values) {
        check(std::isfinite(entry.second));
        check(std::any_of(params.begin(), params.end(), [&](const CameraParam& p) { return p.field == entry.first; }));
    }
    const auto written = CameraWire::body(endpoint, {}, *values);
    check(written.has_value() == !params.empty());
    if (!written) return 0;
    const auto json = nlohmann::json::parse(*written, nullptr, false);
    check(json.is_object() && json.size() == params.size());
    for (const auto& p : params) {
        const auto it = json.find(p.field);
        check(it != json.end() && it->is_number());
        const double v = it->get<double>();
        check(v >= std::min(p.lo, p.hi) && v <= std::max(p.lo, p.hi));
        if (p.integral) check(it->is_number_integer());
    }
    return 0;
}
