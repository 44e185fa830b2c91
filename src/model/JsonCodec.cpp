#include "model/JsonCodec.h"

#include "model/NumberText.h"

#include <charconv>

namespace jsonio {

nlohmann::json writeFloat32(float v) {
    // NaN and infinity go through as they are; the writer refuses them with
    // the key path.
    if (!std::isfinite(v)) return nlohmann::json(static_cast<double>(v));
    std::string text = NumberText::shortest(v);
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return nlohmann::json(d);
}

ReadResult<nlohmann::json> parseText(std::string_view text) {
    try {
        return ReadResult<nlohmann::json>{nlohmann::json::parse(text.begin(), text.end()), {}};
    } catch (const nlohmann::json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        if (!what.empty() && what.front() == '[') {
            auto close = what.find("] ");
            if (close != std::string::npos) what.erase(0, close + 2);
        }
        return ReadResult<nlohmann::json>{std::nullopt, ReadError{{}, what}};
    }
}

} // namespace jsonio
