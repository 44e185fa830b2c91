#include "model/JsonCodec.h"

#include "model/NumberText.h"

#include <charconv>
#include <string>
#include <vector>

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

namespace {

// Where the parser is in the text, as the key path a read error names
// ("settings.oscDestinations[2].port"), kept from the parser's events so a
// value the parser itself refuses (a number too large for any type, say)
// is reported at its key like every other read error.
class PathTracker {
public:
    bool event(nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
        using E = nlohmann::json::parse_event_t;
        switch (event) {
        case E::object_start: frames_.push_back({false, {}, 0}); break;
        case E::array_start: frames_.push_back({true, {}, 0}); break;
        case E::key:
            if (!frames_.empty() && parsed.is_string()) frames_.back().key = parsed.get<std::string>();
            break;
        case E::object_end:
        case E::array_end:
            if (!frames_.empty()) frames_.pop_back();
            elementDone();
            break;
        case E::value: elementDone(); break;
        }
        return true;
    }

    // The path of the value being read now.
    std::string path() const {
        std::string p;
        for (const auto& f : frames_) {
            if (f.array) {
                p += "[" + std::to_string(f.index) + "]";
            } else if (!f.key.empty()) {
                if (!p.empty()) p += ".";
                p += f.key;
            }
        }
        return p;
    }

private:
    struct Frame {
        bool array;
        std::string key;
        std::size_t index;  // of the element being read, in a list
    };

    void elementDone() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }

    std::vector<Frame> frames_;
};

} // namespace

ReadResult<nlohmann::json> parseText(std::string_view text) {
    PathTracker where;
    try {
        auto value = nlohmann::json::parse(
            text.begin(), text.end(),
            [&where](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                return where.event(event, parsed);
            });
        return ReadResult<nlohmann::json>{std::move(value), {}};
    } catch (const nlohmann::json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        if (!what.empty() && what.front() == '[') {
            auto close = what.find("] ");
            if (close != std::string::npos) what.erase(0, close + 2);
        }
        return ReadResult<nlohmann::json>{std::nullopt, ReadError{where.path(), what}};
    }
}

} // namespace jsonio
