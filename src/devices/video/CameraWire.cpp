/*
 * Turns HTTP answers into typed values, and setting values into JSON text. The readers all pass
 * through answerObject, so they agree on what counts as an answer. The parameter table of
 * CameraParams decides both which keys are read and which are written, so a key outside it passes
 * neither way.
 */
#include "devices/video/CameraWire.h"

#include "devices/video/CameraIdentity.h"
#include "model/CameraParams.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace CameraWire {

namespace {

std::optional<nlohmann::json> answerObject(int status, std::string_view body) {
    if (status < 200 || status > 299) return std::nullopt;
    // With exceptions switched off, a body that does not parse comes back as a discarded value
    // instead of throwing.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// The pointer leads into the caller's map, so it is good only while that entry stays in place.
const double* valueFor(const Values& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

}  // namespace

bool isObject(int status, std::string_view body) { return answerObject(status, body).has_value(); }

std::optional<Product> product(int status, std::string_view body) {
    const auto json = answerObject(status, body);
    if (!json) return std::nullopt;
    return Product{CameraIdentity::model(*json), CameraIdentity::firmware(*json)};
}

std::optional<Values> seed(std::string_view endpoint, int status, std::string_view body) {
    const auto json = answerObject(status, body);
    if (!json) return std::nullopt;
    Values values;
    for (const auto& param : CameraParams::fields(endpoint)) {
        const auto it = json->find(param.field);
        if (it != json->end() && it->is_number()) values[param.field] = it->get<double>();
    }
    return values;
}

std::optional<std::string> body(std::string_view endpoint, const Values& pending, const Values& known) {
    const auto params = CameraParams::fields(endpoint);
    if (params.empty()) return std::nullopt;
    // Members in the order of the parameter table, as a camera's own answer
    // lists them.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& param : params) {
        const double* given = valueFor(pending, param.field);
        if (!given) given = valueFor(known, param.field);
        double v = given ? *given : param.neutral;
        // std::clamp needs its lower bound first, so the ends are put in order: with lo 10 and hi
        // 2, a value of 12 becomes 10. The finite check also keeps NaN, which clamp would let
        // through, away from llround.
        if (std::isfinite(v)) v = std::clamp(v, std::min(param.lo, param.hi), std::max(param.lo, param.hi));
        else v = param.neutral;
        if (param.integral) out[param.field] = static_cast<std::int64_t>(std::llround(v));
        else out[param.field] = v;
    }
    return out.dump();
}

}  // namespace CameraWire
