#include "model/OSCArg.h"

#include "model/JsonCodec.h"
#include "model/NumberText.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 3> kCases{"int", "float", "string"};
} // namespace

char OSCArg::typeTag() const {
    static constexpr char tags[] = {'i', 'f', 's'};
    return tags[index()];
}

std::string OSCArg::display() const {
    if (auto* i = std::get_if<std::int32_t>(this)) return NumberText::integer(*i);
    if (auto* f = std::get_if<float>(this)) return NumberText::shortest(*f);
    const auto& s = std::get<std::string>(*this);
    // A double quote would open a quoted word when the text is read back, so
    // a text holding one is quoted too; inside the quotes a quote or a
    // backslash gets a backslash before it. A backslash in an unquoted word
    // is an ordinary character, so unquoted texts are shown as they are.
    bool quote = s.empty() || s.find_first_of(" \"") != std::string::npos || NumberText::readsAsInt32(s) ||
                 NumberText::readsAsFloat32(s);
    if (!quote) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

OSCArg OSCArg::fromJson(const jsonio::Reader& r) {
    auto c = r.oneCase(kCases);
    jsonio::Reader payload = c.payload.at("_0");
    switch (c.index) {
    case 0: return OSCArg(payload.integer<std::int32_t>());
    case 1: return OSCArg(payload.float32());
    default: return OSCArg(payload.string());
    }
}

nlohmann::json OSCArg::toJson() const {
    nlohmann::json payload = nlohmann::json::object();
    payload["_0"] = std::visit([](const auto& v) { return jsonio::write(v); }, static_cast<const Variant&>(*this));
    nlohmann::json obj = nlohmann::json::object();
    obj[std::string(kCases[index()])] = std::move(payload);
    return obj;
}
